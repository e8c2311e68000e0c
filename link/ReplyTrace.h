// SPDX-License-Identifier: GPL-3.0-or-later
// The report log's entry for one received input report.
#pragma once

#include "DateTimeText.h"

#include <QString>
#include <cstdint>

namespace kv3 {

// "AB " per byte, "\r\n" after every eighth.
QString hexDump(const uint8_t* data, int count);

// A report count bounded by the bytes the reading buffer holds after the report ID
// (InputReportByteLength - 1), so a count from narrow value fields never reads past
// the report data.
int boundedReportCount(int32_t reportCount, uint16_t inputReportByteLength);

// "<date-time>:\r\nReportID: XX  ReportCount: N\r\n<dump>"
QString traceEntry(const QString& dateTime, uint8_t reportId, int count, const QString& dump);

} // namespace kv3
