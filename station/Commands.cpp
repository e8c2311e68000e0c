// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "ArchiveCommand.h"
#include "ExportCommand.h"
#include "HistoryCommand.h"
#include "PlantCommand.h"
#include "ServerCommands.h"
#include "StatsCommand.h"
#include "SyncCommand.h"

#include <variant>

namespace station {

namespace {

template <class Arguments>
Command command(const char* name, QString (*usage)(),
                std::variant<Arguments, UsageError> (*parse)(const QStringList&),
                int (*run)(const Arguments&, QIODevice&, QIODevice&))
{
    QString line = usage();
    line.remove(QStringLiteral("Usage: "));
    line.chop(1); // its line break
    return {QString::fromLatin1(name), line, [=](const QStringList& words, QIODevice& out, QIODevice& err) {
                const auto parsed = parse(words);
                if (const auto* error = std::get_if<UsageError>(&parsed)) {
                    err.write(QStringLiteral("kv3-test: %1\n%2").arg(error->message, usage()).toUtf8());
                    return 2;
                }
                return run(std::get<Arguments>(parsed), out, err);
            }};
}

} // namespace

const QList<Command>& commands()
{
    static const QList<Command> table{
        command("history", historyUsage, parseHistoryArguments, runHistory),
        command("export", exportUsage, parseExportArguments, runExport),
        command("sync", syncUsage, parseSyncArguments, runSync),
        command("stats", statsUsage, parseStatsArguments, runStats),
        command("server-setup", serverSetupUsage, parseServerSetupArguments, runServerSetup),
        command("server-add-station", addStationUsage, parseAddStationArguments, runAddStation),
        command("server-archive", archiveUsage,
                static_cast<std::variant<ArchiveArguments, UsageError> (*)(const QStringList&)>(
                    parseArchiveArguments),
                runArchive),
        command("plant-setup", plantSetupUsage, parsePlantSetupArguments, runPlantSetup),
    };
    return table;
}

const Command* findCommand(const QString& name)
{
    for (const Command& command : commands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

} // namespace station
