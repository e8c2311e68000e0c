// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Each measurement the profile checked: {"step","key","measurement","value","limit",
    // "verdict"}; "key" is the reading's key ("reply_ms"), "measurement" its name
    // ("reply"), kept for the scripts that read it.
    QJsonArray limits;
    // The run as the JSON lines export and history --json write it (runJsonObject).
    QJsonObject recorded;
};

// The report of a recorded run: its test, start, duration and outcome as recorded, its
// failed steps' reasons, then the error that ended it (error, as the error box shows it;
// empty when none did), and result, the test's own fields, with each reading the steps
// recorded beside them by its key ("reply_ms"; the automatic test's under its step's
// name) where the test's fields have none of that name.
RunRecord runRecordOf(const kv3::TestRun& run, QJsonObject result, const QString& error);

// The recorded run as the JSON lines export writes it (the same keys and values: "id",
// "test", "serial", "start", "steps", ...), with the runner's own: "result", "reason"
// (with the error after the steps' reasons), "error", "terminal", and "limits" where a
// profile was in force; on one line.
QByteArray jsonLine(const RunRecord& run);
// {"summary":{"passed":N,"failed":M,"interrupted":false}}: the last line of a complete
// JSON stream, so that a stream cut off on its way can be told from a whole one.
QByteArray jsonSummary(int passed, int failed, bool interrupted);
// "rfid     PASS   1503 ms  card 9A123456 (-1710082986)"
QString readableLine(const RunRecord& run);
// "N passed, M failed"
QString summaryLine(int passed, int failed);

} // namespace station
