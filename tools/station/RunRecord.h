// SPDX-License-Identifier: GPL-3.0-or-later
// One run of a test as the station reports it.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace station {

struct RunRecord
{
    QString test;
    QDateTime start;
    qint64 durationMs = 0;
    bool passed = false;
    QString reason;     // why it failed; empty when it passed
    QJsonObject result; // the test's own fields, of every step that ran
    // The error that ended the run before its end (a terminal or printer gone, a log
    // that could not be saved): the station is not ready and no further run follows.
    QString error;
};

// {"test":..,"start":..,"duration_ms":..,"passed":..,"reason":..,"error":..,"result":{..}}
// on one line; start in ISO 8601 with its UTC offset.
QByteArray jsonLine(const RunRecord& run);
// {"summary":{"passed":N,"failed":M,"interrupted":false}}: the last line of a complete
// JSON stream, so that a stream cut off on its way can be told from a whole one.
QByteArray jsonSummary(int passed, int failed, bool interrupted);
// "rfid     PASS   1503 ms  card 9A123456 (-1710082986)"
QString readableLine(const RunRecord& run);
// "N passed, M failed"
QString summaryLine(int passed, int failed);

} // namespace station
