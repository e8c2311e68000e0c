// SPDX-License-Identifier: GPL-3.0-or-later
// Runs to store and read back, and a database file of a test's own.
#pragma once

#include "records/Record.h"
#include "records/RecordStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Texts as text in a failed expectation.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace samples {

// A local time with the given offset from UTC, e.g. at("2026-12-15T09:30:00", 8 * 3600).
QDateTime at(const QString& wall, int offsetSeconds = 8 * 3600);

// An automatic test run of four steps (rfid, ibutton, card, drawer) with their
// measurements; the card step fails when the run does.
kv3::TestRun autoRun(const QString& serial, const QDateTime& start,
                     kv3::Outcome outcome = kv3::Outcome::Pass);
// A single test run of one step.
kv3::TestRun singleRun(const QString& serial, const QString& test, const QDateTime& start,
                       kv3::Outcome outcome);

// The run with the step's measurement (by its key, measurementKey()) failing the
// limit: the step and the run fail with the reason given.
kv3::TestRun failingLimit(kv3::TestRun run, const QString& step, const QString& key, const QString& limit,
                          const QString& reason);
// A passing automatic run whose RFID reply took replyMs against a limit of 300 ms: a
// failing run when it took longer.
kv3::TestRun rfidReplyAfter(const QString& serial, const QDateTime& start, double replyMs);

// Production runs judged by profiles, on two days (+08:00), one unit each:
// 14 Dec: U1 RFID in 100 ms; U2 RFID in 742 ms (fails its 300 ms limit); U3 track 2
//         read wrong (and its card reader replied in 80 ms); U4 track 3 not read (no
//         limit failed) -- all four under "bench card A", each RFID else in 12.5 ms.
// 15 Dec: U5 RFID in 200 ms with no profile in force; U6 RFID in 400 ms under
//         "bench card B".
// And a demo run on the 14th, RFID in 900 ms (failing), that counts nowhere.
QList<kv3::TestRun> limitRuns();

// A station's RFID reader that drifts, from 2 Jan 2027 08:00 (+08:00) a run a minute,
// units U0, U1, ...: 30 steady runs (100 ms, give or take 4), then 8 ms slower each run
// until one fails its 300 ms limit: the last, U54, at 304 ms.
QList<kv3::TestRun> driftingReader(const QString& station);

// A station's production RFID test runs, 20 a day from 09:00 (+08:00), 1 to 6 Jan 2027,
// serials D<day>-<n>: one fails each day, then half of the 6th's, above that day's
// p-chart limit. No readings.
QList<kv3::TestRun> failingLastDay(const QString& station);

// A folder of the test's own with a database path in it.
struct Folder
{
    QTemporaryDir dir;
    QString database() const { return dir.filePath(QStringLiteral("records.sqlite")); }
};

// Opens the store, failing the test (and returning null) on a fault.
std::unique_ptr<kv3::RecordStore> open(const QString& path,
                                       kv3::RecordStore::Access access = kv3::RecordStore::Access::Write);

// Succeeds when the operation reported no fault; else fails with the fault's message.
::testing::AssertionResult noFault(const kv3::StoreStatus& status);

} // namespace samples
