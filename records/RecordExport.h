// SPDX-License-Identifier: GPL-3.0-or-later
// The records as files for other programs: JUnit XML (test report viewers), CSV
// (spreadsheets) and JSON lines (scripts).
#pragma once

#include "RecordQueries.h"
#include "StoreError.h"

#include <QJsonObject>
#include <QStringList>

class QIODevice;

namespace kv3 {

class RecordStore;

enum class ExportFormat
{
    Junit,     // a testsuite per run, a testcase per step
    Csv,       // a row per step with its run's columns; UTF-8 with a byte-order mark
    JsonLines, // a run per line, as runJsonLine() writes it
    Xlsx,      // an Excel workbook: a sheet of runs, a sheet of readings; identities as text
};

// "junit", "csv", "jsonl", "xlsx"
std::optional<ExportFormat> exportFormatFromName(QStringView name);
// Every format's name, in the table's order ("junit", "csv", "jsonl", "xlsx").
QStringList exportFormatNames();
// The file name suffix a format's files have: "xml", "csv", "jsonl", "xlsx".
QString exportSuffix(ExportFormat format);

// One run as one line of JSON with its steps: the station runner's keys "test",
// "start" (ISO 8601 with the UTC offset), "duration_ms", "passed" and "reason" (when
// it did not pass), and "id", "serial", "operator", "station", "version", "mode",
// "outcome" ("unfinished" while it has none), "profile" (the test profile's name, null
// when none was in force) and "steps", each step with "name", "start", "duration_ms",
// "outcome", "reason" (when it did not pass), "measurements": each measurement's key
// (measurementKey()) with its number, where it has one, else its text, and "limits":
// each checked measurement's key with its "limit" and "verdict" ("pass", "fail").
QByteArray runJsonLine(const TestRun& run);
// The same run as a JSON object: the station runner's --json line is this object with
// the runner's own keys added.
QJsonObject runJsonObject(const TestRun& run);

// What an export reads: walk hands each run to the visitor, oldest first, until it
// returns false. The runs of a station's store, or of elsewhere (the line's server).
using RunVisitor = std::function<bool(const TestRun&)>;
using RunWalk = std::function<StoreStatus(const RunVisitor&)>;
// The runs the filter matches in store, oldest first; store must outlive the walk.
RunWalk storedRuns(RecordStore& store, const RunFilter& filter);

// Writes the runs the filter matches, oldest first, to out (open for writing).
StoreStatus exportRuns(RecordStore& store, const RunFilter& filter, ExportFormat format, QIODevice& out);
// The same for the runs walk hands over.
StoreStatus exportRuns(const RunWalk& walk, ExportFormat format, QIODevice& out);
// The same into the file at path. A regular file, or a new one, is written beside
// itself and put in its place at the end, so that a fault leaves no half a file and an
// earlier export as it was; anything else already there (a device, a pipe) is written
// to as it is, since putting a file in its place would replace the device itself.
StoreStatus exportRunsToFile(const RunWalk& walk, ExportFormat format, const QString& path);

} // namespace kv3
