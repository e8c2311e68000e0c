// SPDX-License-Identifier: GPL-3.0-or-later
#include "VerdictBand.h"

#include "DesignScale.h"
#include "Verdict.h"

namespace {
const QColor kPassColour(0x1B, 0x8A, 0x2F);
const QColor kFailColour(0xC6, 0x28, 0x28);
} // namespace

VerdictBand::VerdictBand(const kv3::DesignScale& scale, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lblVerdict"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QFont font = this->font();
    font.setPixelSize(scale.px(kDesignFontHeight));
    font.setBold(true);
    setFont(font);
    hide();
}

void VerdictBand::showVerdict(const kv3::Verdict& verdict)
{
    const QString text = verdict.passed ? tr("通过") : tr("失败：%1").arg(verdict.failingStep);
    setText(text);
    setToolTip(verdict.detail.isEmpty() ? text : text + u'\n' + verdict.detail);
    paint(verdict.passed ? kPassColour : kFailColour);
    show();
    if (!m_inUse) {
        m_inUse = true;
        emit firstShown();
    }
}

void VerdictBand::clearVerdict()
{
    clear();
    setToolTip({});
    hide(); // its room stays: the window keeps its size
}

void VerdictBand::paint(const QColor& colour)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
}
