// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialBar.h"

#include "DesignScale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {
// Design pixels at 110 dpi, as the .ui files: the run count's caption's font, and a
// field that shows a 16-character serial.
constexpr int kFontHeight = 10;
constexpr int kFieldWidth = 150;
// The tab row's width beside the widest page caption's tab.
constexpr int kBarWidth = 540;
// More than the tab row ever is: the bar takes all of its height.
constexpr int kRowHeight = 40;

const QColor kFailColour(0xC6, 0x28, 0x28);

// A label on a band of colour, white bold text.
QLabel* bandLabel(const QString& name, const QColor& colour, int fontPx, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(fontPx);
    font.setBold(true);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, colour);
    colours.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(colours);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    label->hide();
    return label;
}
} // namespace

SerialBar::SerialBar(const kv3::DesignScale& scale, QWidget* parent)
    : QWidget(parent), m_width(scale.px(kBarWidth)), m_rowHeight(scale.px(kRowHeight))
{
    QFont small = font();
    small.setPixelSize(scale.px(kFontHeight));

    // Tests that go unrecorded must not pass unnoticed: a red band over the free width.
    lblRecordWarning = bandLabel(QStringLiteral("lblRecordWarning"), kFailColour, scale.px(12), this);
    lblRecordWarning->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblRecordWarning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    lblDemo = bandLabel(QStringLiteral("lblDemo"), QColor(0xE6, 0x8A, 0x00), scale.px(12), this);
    lblDemo->setText(tr("演示模式"));
    lblDemo->setMargin(scale.px(3));

    lblProfile = new QLabel(this);
    lblProfile->setObjectName(QStringLiteral("lblProfile"));
    lblProfile->setTextFormat(Qt::PlainText);
    lblProfile->setFont(small);
    lblProfile->setAutoFillBackground(true);
    lblProfile->hide();

    lblBacklog = new QLabel(this);
    lblBacklog->setObjectName(QStringLiteral("lblBacklog"));
    lblBacklog->setTextFormat(Qt::PlainText);
    lblBacklog->setFont(small);
    lblBacklog->hide();

    lblTerminal = new QLabel(this);
    lblTerminal->setObjectName(QStringLiteral("lblTerminal"));
    lblTerminal->setTextFormat(Qt::PlainText);
    lblTerminal->setFont(small);
    lblTerminal->hide();

    lblSerial = new QLabel(tr("序列号"), this);
    lblSerial->setObjectName(QStringLiteral("lblSerial"));
    lblSerial->setTextFormat(Qt::PlainText);
    lblSerial->setFont(small);

    edtSerial = new QLineEdit(this);
    edtSerial->setObjectName(QStringLiteral("edtSerial"));
    edtSerial->setAccessibleName(tr("序列号"));
    edtSerial->setFont(small);
    edtSerial->setFixedWidth(scale.px(kFieldWidth));
    // As high as the tab row lets the bar be.
    edtSerial->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(scale.px(4), 0, scale.px(2), 0);
    row->setSpacing(scale.px(4));
    row->addWidget(lblDemo);
    row->addWidget(lblRecordWarning, 1);
    row->addStretch(); // the room of a hidden warning: the caption stays beside the field
    row->addWidget(lblProfile);
    row->addWidget(lblBacklog);
    row->addWidget(lblTerminal);
    row->addWidget(lblSerial);
    row->addWidget(edtSerial);
}

QSize SerialBar::sizeHint() const
{
    // As high as the tab row (the page control gives a corner widget no more than that),
    // so that the records' warning band has the whole row.
    return {m_width, std::max(QWidget::sizeHint().height(), m_rowHeight)};
}

void SerialBar::showWarning(const QString& warning)
{
    m_warning = warning;
    lblRecordWarning->setToolTip(warning);
    lblRecordWarning->setVisible(!warning.isEmpty());
    elideWarning();
}

void SerialBar::showProfile(const QString& name, const QString& refusal)
{
    lblProfile->setText(refusal.isEmpty() ? tr("配置 %1").arg(name) : tr("测试配置不可用"));
    lblProfile->setToolTip(refusal);
    QPalette colours = palette();
    if (!refusal.isEmpty()) {
        colours.setColor(QPalette::Window, kFailColour);
        colours.setColor(QPalette::WindowText, Qt::white);
    }
    lblProfile->setPalette(colours);
    lblProfile->setVisible(!name.isEmpty() || !refusal.isEmpty());
}

void SerialBar::showDemoMode(bool demo)
{
    lblDemo->setVisible(demo);
}

void SerialBar::showBacklog(qint64 runs, const QString& fault, qint64 heldBack)
{
    lblBacklog->setText(tr("未上传 %1").arg(runs));
    QString tip = fault.isEmpty() ? tr("%1 次运行等待上传到线体服务器").arg(runs) : fault;
    if (heldBack > 0)
        tip += u'\n' +
               tr("其中 %1 次运行记录的工位名不是本工位的，线体服务器不接收，保留在本机："
                  "用 kv3-test sync --reassign 改为本工位后上传，或用 kv3-test sync --set-aside 留在本机")
                   .arg(heldBack);
    lblBacklog->setToolTip(tip);
    lblBacklog->setVisible(runs > 0);
}

void SerialBar::showTerminal(const QString& place)
{
    lblTerminal->setText(tr("终端 %1").arg(place));
    lblTerminal->setVisible(!place.isEmpty());
}

void SerialBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideWarning();
}

void SerialBar::elideWarning()
{
    const QString oneLine = QString(m_warning).replace(u'\n', u' ');
    lblRecordWarning->setText(
        lblRecordWarning->fontMetrics().elidedText(oneLine, Qt::ElideRight, lblRecordWarning->width()));
}
