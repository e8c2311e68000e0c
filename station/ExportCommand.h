// SPDX-License-Identifier: GPL-3.0-or-later
// "export --format junit|csv|jsonl|xlsx [--serial SN] [--since DATE] [--until DATE]
// [--line NAME] [--db PATH|URI] [-o FILE]": the runs of a station's file or a server as a
// file for other programs, oldest first. For the station runner's dispatcher.
#pragma once

#include "HistoryCommand.h"
#include "records/RecordExport.h"

#include <QDate>
#include <optional>

namespace station {

struct ExportArguments
{
    kv3::ExportFormat format = kv3::ExportFormat::JsonLines;
    QString serial;
    std::optional<QDate> since; // inclusive, on each station's own calendar
    std::optional<QDate> until;
    QString line;     // only the runs of this line (a plant's server)
    QString database; // empty: the setting records/database, else the default file; or a server's URI
    QString output;   // empty: standard output
};

// The words after "export".
std::variant<ExportArguments, UsageError> parseExportArguments(const QStringList& words);
QString exportUsage();

// Writes the export to the output file (whole or not at all) or to out, any fault to
// err. Exit status: 0 when written, 2 when the database cannot be read or the file
// cannot be written.
int runExport(const ExportArguments& arguments, QIODevice& out, QIODevice& err);

} // namespace station
