// The report log: every reply the reader tests receive, newest on top.
#include "MainForm.h"
#include "MainFormUi.h"
#include "link/ReplyTrace.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

TKV3::TracedReply TKV3::traceReply(hid::HidDevice& HidDev, uint8_t ReportID, const uint8_t* Data)
{
    // The reading buffer holds InputReportByteLength - 1 bytes after the report ID.
    const size_t available =
        HidDev.Caps().InputReportByteLength > 0 ? HidDev.Caps().InputReportByteLength - 1u : 0u;
    const int count = kv3::boundedReportCount(HidDev, ReportID);
    const QString dump = kv3::hexDump(Data, count);
    addReportTrace(kv3::traceEntry(kv3::dateTimeText(), ReportID, count, dump));
    return {kv3::ReplyBytes(Data, available), count, dump};
}

void TKV3::addReportTrace(const QString& entry)
{
    // One paragraph per entry, its lines broken by line separators: the document's
    // cost per paragraph grows with the number of paragraphs, and a trace has up to
    // eleven lines. The text reads back the same, each separator as a line break.
    QString text = entry;
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextDocument* log = ui->mmoLog->document();
    // A trace is no edit of the operator's to undo, and its undo record would keep a
    // second copy of every entry for the life of the process.
    log->setUndoRedoEnabled(false);
    QTextCursor cursor(log);
    // As one edit, the cursor's place is worked out once, not after every line.
    cursor.beginEditBlock();
    cursor.insertText(text + QLatin1Char('\n'));
    cursor.endEditBlock();
    log->setUndoRedoEnabled(true);
}

hid::DataHandler TKV3::replyHandler(void (TKV3::*handler)(hid::HidDevice&, uint8_t, const uint8_t*, uint16_t))
{
    return [this, handler](hid::HidDevice& device, uint8_t reportId, const uint8_t* data, uint16_t size) {
        (this->*handler)(device, reportId, data, size);
    };
}

QString TKV3::firstDisplayedLine(const QPlainTextEdit* memo)
{
    const QTextBlock block = memo->document()->firstBlock();
    const QString text = block.text();
    if (text.isEmpty() || memo->lineWrapMode() == QPlainTextEdit::NoWrap)
        return text;
    // Laid out as the memo lays it out: its font, its wrap rule, its viewport width.
    QTextLayout layout(text, memo->font());
    layout.setTextOption(memo->document()->defaultTextOption());
    const qreal width = memo->viewport()->width() - 2 * memo->document()->documentMargin();
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return text;
    }
    line.setLineWidth(std::max<qreal>(width, 1));
    layout.endLayout();
    return text.mid(line.textStart(), line.textLength());
}
