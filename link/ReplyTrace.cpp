// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplyTrace.h"

#include <algorithm>

namespace kv3 {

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

QString traceEntry(const QString& dateTime, uint8_t reportId, int count, const QString& dump)
{
    // Concatenated rather than arg()-filled: the date-time text may hold a '%'.
    return dateTime + QStringLiteral(":\r\nReportID: ") +
           QString::number(reportId, 16).rightJustified(2, u'0').toUpper() +
           QStringLiteral("  ReportCount: ") + QString::number(count) + QStringLiteral("\r\n") + dump;
}

} // namespace kv3
