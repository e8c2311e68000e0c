// SPDX-License-Identifier: GPL-3.0-or-later
#include "VerdictBand.h"

#include "Verdict.h"

#include <QFontMetrics>
#include <QHash>

namespace {
const QColor kPassColour(0x1B, 0x8A, 0x2F);
const QColor kFailColour(0xC6, 0x28, 0x28);

// Each page's free room, as its form lays it out: the strip below the test button
// (the print page: below 打印测试, right of the picture); the automatic page has no
// free strip (its card panel reaches 8 px above the page's end), so the verdict takes
// the card panel's top row right of its caption "磁卡", above the track results.
const QHash<QString, VerdictBand::Room>& rooms()
{
    static const QHash<QString, VerdictBand::Room> table = {
        {QStringLiteral("tsRFID"), {{3, 343, 649, 52}, 36}},    // 读卡 ends at 337
        {QStringLiteral("tsCard"), {{5, 350, 649, 48}, 34}},    // 读卡 ends at 345
        {QStringLiteral("tsPrint"), {{375, 304, 257, 52}, 36}}, // 打印测试 ends at 289
        {QStringLiteral("tsIbutton"), {{3, 330, 651, 52}, 36}}, // 读取 ends at 321
        {QStringLiteral("tsGuest"), {{3, 322, 648, 52}, 36}},   // 测试 ends at 313
        {QStringLiteral("tsDrawer"), {{3, 282, 651, 52}, 36}},  // 测试 ends at 273
        // Panel3 (293,169): 磁卡 ends near x 60, its track results start at y 52;
        // Panel2 covers its first 8 rows.
        {QStringLiteral("tsAutoTest"), {{293 + 66, 169 + 10, 296, 40}, 28}},
    };
    return table;
}
} // namespace

VerdictBand::Room VerdictBand::roomOn(const QString& page)
{
    return rooms().value(page);
}

VerdictBand::VerdictBand(const kv3::DesignScale& scale, QWidget* parent) : QLabel(parent), m_scale(scale)
{
    setObjectName(QStringLiteral("lblVerdict"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QFont font = this->font();
    font.setBold(true);
    setFont(font);
    hide();
}

void VerdictBand::standOn(QWidget* page)
{
    const bool shown = !isHidden();
    const Room room = roomOn(page->objectName());
    setParent(page); // hides it
    setGeometry(m_scale.rect(room.place));
    m_fontHeight = room.fontHeight;
    fitText();
    raise();
    setVisible(shown);
}

void VerdictBand::showVerdict(const kv3::Verdict& verdict)
{
    const QString text = verdict.passed ? tr("通过") : tr("失败：%1").arg(verdict.failingStep);
    setText(text);
    setToolTip(verdict.detail.isEmpty() ? text : text + u'\n' + verdict.detail);
    paint(verdict.passed ? kPassColour : kFailColour);
    fitText();
    show();
}

void VerdictBand::clearVerdict()
{
    clear();
    setToolTip({});
    hide();
}

void VerdictBand::fitText()
{
    QFont font = this->font();
    const int room = width() - 2 * m_scale.px(4);
    // Only the longest captions need it, and only in the automatic page's room
    // ("失败：IButton应答时间", a limit on the key's reply time).
    const int least = std::min(m_scale.px(kLeastDesignFontHeight), m_scale.px(m_fontHeight));
    for (int height = m_scale.px(m_fontHeight); height >= least; --height) {
        font.setPixelSize(std::max(1, height));
        if (QFontMetrics(font).horizontalAdvance(text()) <= room)
            break;
    }
    setFont(font);
}

void VerdictBand::paint(const QColor& colour)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
}
