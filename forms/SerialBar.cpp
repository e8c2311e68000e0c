#include "SerialBar.h"

#include "DesignScale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// Design pixels at 110 dpi, as the .ui files: the run count's caption's font, and a
// field that shows a 16-character serial.
constexpr int kFontHeight = 10;
constexpr int kFieldWidth = 150;
// The tab row's width beside the widest page caption's tab.
constexpr int kBarWidth = 540;
} // namespace

SerialBar::SerialBar(const kv3::DesignScale& scale, QWidget* parent)
    : QWidget(parent), m_width(scale.px(kBarWidth))
{
    QFont small = font();
    small.setPixelSize(scale.px(kFontHeight));

    lblRecordWarning = new QLabel(this);
    lblRecordWarning->setObjectName(QStringLiteral("lblRecordWarning"));
    lblRecordWarning->setTextFormat(Qt::PlainText);
    lblRecordWarning->setFont(small);
    QPalette warningColours = lblRecordWarning->palette();
    warningColours.setColor(QPalette::WindowText, Qt::red);
    lblRecordWarning->setPalette(warningColours);
    lblRecordWarning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblRecordWarning->hide();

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

    lblSerial = new QLabel(QStringLiteral("序列号"), this);
    lblSerial->setObjectName(QStringLiteral("lblSerial"));
    lblSerial->setTextFormat(Qt::PlainText);
    lblSerial->setFont(small);

    edtSerial = new QLineEdit(this);
    edtSerial->setObjectName(QStringLiteral("edtSerial"));
    edtSerial->setAccessibleName(QStringLiteral("序列号"));
    edtSerial->setFont(small);
    edtSerial->setFixedWidth(scale.px(kFieldWidth));
    // As high as the tab row lets the bar be.
    edtSerial->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(scale.px(4), 0, scale.px(2), 0);
    row->setSpacing(scale.px(4));
    row->addWidget(lblRecordWarning, 1);
    row->addStretch(); // the room of a hidden warning: the caption stays beside the field
    row->addWidget(lblBacklog);
    row->addWidget(lblTerminal);
    row->addWidget(lblSerial);
    row->addWidget(edtSerial);
}

QSize SerialBar::sizeHint() const
{
    return {m_width, QWidget::sizeHint().height()};
}

void SerialBar::showWarning(const QString& warning)
{
    m_warning = warning;
    lblRecordWarning->setToolTip(warning);
    lblRecordWarning->setVisible(!warning.isEmpty());
    elideWarning();
}

void SerialBar::showBacklog(qint64 runs, const QString& fault)
{
    lblBacklog->setText(QStringLiteral("未上传 %1").arg(runs));
    lblBacklog->setToolTip(fault.isEmpty() ? QStringLiteral("%1 次运行等待上传到线体服务器").arg(runs)
                                           : fault);
    lblBacklog->setVisible(runs > 0);
}

void SerialBar::showTerminal(const QString& place)
{
    lblTerminal->setText(QStringLiteral("终端 %1").arg(place));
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
