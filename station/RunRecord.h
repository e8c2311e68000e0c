// One run of a test as the station reports it: a view of the run as it was recorded,
// with the test's own fields beside it.
#pragma once

#include "records/Record.h"

#include <QDateTime>
#include <QJsonArray>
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
    // The terminal the run used, where more than one could have been: "1-2.3 SN A".
    QString terminal;
    QString profile; // the test profile in force; empty when none was
    // Each measurement the profile checked: {"step","measurement","value","limit","verdict"}.
    QJsonArray limits;
};

// The report of a recorded run: its test, start, duration and outcome as recorded, its
// failed steps' reasons, then the error that ended it (error, as the error box shows it;
// empty when none did), and result, the test's own fields.
RunRecord runRecordOf(const kv3::TestRun& run, QJsonObject result, const QString& error);

// {"test":..,"start":..,"duration_ms":..,"passed":..,"reason":..,"error":..,"result":{..}}
// on one line, with "profile" and "limits" where a profile was in force; start in ISO 8601 with its UTC
// offset, as the exports write it.
QByteArray jsonLine(const RunRecord& run);
// {"summary":{"passed":N,"failed":M,"interrupted":false}}: the last line of a complete
// JSON stream, so that a stream cut off on its way can be told from a whole one.
QByteArray jsonSummary(int passed, int failed, bool interrupted);
// "rfid     PASS   1503 ms  card 9A123456 (-1710082986)"
QString readableLine(const RunRecord& run);
// "N passed, M failed"
QString summaryLine(int passed, int failed);

} // namespace station
