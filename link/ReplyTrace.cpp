#include "ReplyTrace.h"

#include "TerminalLink.h"

#include <algorithm>

namespace kv3 {

namespace {

// The long time format without its time-zone name: a bench log reads as wall-clock time.
QString timeFormatWithoutZone(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

QString dateTimeText(const QDateTime& when, const QLocale& locale)
{
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0))
        return date;
    return date + u' ' + locale.toString(when.time(), timeFormatWithoutZone(locale));
}

QString hexDump(const uint8_t* data, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    QString dump;
    dump.reserve(count * 3 + (count / 8) * 2);
    for (int i = 0; i < count; ++i) {
        dump += QChar(digits[data[i] >> 4]);
        dump += QChar(digits[data[i] & 0x0F]);
        dump += u' ';
        if ((i + 1) % 8 == 0)
            dump += QStringLiteral("\r\n");
    }
    return dump;
}

int boundedReportCount(int32_t reportCount, uint16_t inputReportByteLength)
{
    const int available = std::max(0, static_cast<int>(inputReportByteLength) - 1);
    return std::clamp(reportCount, 0, available);
}

int boundedReportCount(hid::HidDevice& device, uint8_t reportId)
{
    return boundedReportCount(GetReportIDLen(device, reportId), device.Caps().InputReportByteLength);
}

QString traceEntry(const QString& dateTime, uint8_t reportId, int count, const QString& dump)
{
    // Concatenated rather than arg()-filled: the date-time text may hold a '%'.
    return dateTime + QStringLiteral(":\r\nReportID: ") +
           QString::number(reportId, 16).rightJustified(2, u'0').toUpper() +
           QStringLiteral("  ReportCount: ") + QString::number(count) + QStringLiteral("\r\n") + dump;
}

} // namespace kv3
