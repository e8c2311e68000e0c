// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryCommand.h"

#include "base/CommandOptions.h"
#include "line/RecordSources.h"
#include "records/HiddenCharacters.h"
#include "records/RecordExport.h"
#include "records/RecordQueries.h"
#include "records/RecordSettings.h"
#include "records/RecordStore.h"

#include <QIODevice>
#include <QSettings>

namespace station {

namespace {

void write(QIODevice& device, const QString& text)
{
    device.write(text.toUtf8());
}

// "2026-12-15T09:30:00+08:00  auto     FAIL         12500 ms  bench-1  王工  card: track 3 not read"
QString historyLine(const kv3::TestRun& run)
{
    QString line = QStringLiteral("%1  %2 %3 %4 ms  %5  %6")
                       .arg(kv3::isoWithOffset(run.start).remove(19, 4)) // without the milliseconds
                       .arg(run.test, -8)
                       .arg(kv3::outcomeName(run.outcome).toUpper(), -10)
                       .arg(run.durationMs, 8)
                       .arg(kv3::withHiddenShown(run.station), kv3::withHiddenShown(run.operatorName));
    if (!run.reason.isEmpty())
        line += QStringLiteral("  ") + run.reason;
    return line + u'\n';
}

kv3::CommandOptions historyOptions(HistoryArguments& arguments)
{
    return kv3::CommandOptions({
        {QStringLiteral("--db"),
         QStringLiteral("PATH|URI"),
         {},
         kv3::takeValue(arguments.database),
         QStringLiteral("--db needs a path")},
        {QStringLiteral("--line"),
         QStringLiteral("NAME"),
         {},
         kv3::takeValue(arguments.line),
         QStringLiteral("--line needs the line's name")},
        {QStringLiteral("--json"), {}, {}, kv3::takeSwitch(arguments.json)},
    });
}

} // namespace

QString historyUsage()
{
    HistoryArguments arguments;
    return QStringLiteral("Usage: kv3-test history SN ") + historyOptions(arguments).synopsis(0, 200) + u'\n';
}

std::variant<HistoryArguments, UsageError> parseHistoryArguments(const QStringList& words)
{
    HistoryArguments arguments;
    const kv3::OptionsRead read = historyOptions(arguments).read(words);
    if (const auto* problem = std::get_if<QString>(&read))
        return UsageError{*problem};
    const QStringList& serials = std::get<QStringList>(read);
    if (serials.isEmpty())
        return UsageError{QStringLiteral("history needs a serial")};
    if (serials.size() > 1)
        return UsageError{QStringLiteral("one serial only (\"%1\" is a second)").arg(serials[1])};
    arguments.serial = serials.first();
    // The same check as a run's serial: an empty serial never stands for every unit.
    if (QString problem = kv3::serialProblem(arguments.serial, {}); !problem.isEmpty())
        return UsageError{problem};
    return arguments;
}

QString databaseToRead(const QString& given)
{
    return given.isEmpty() ? kv3::recordSettings(QSettings()).databasePath : given;
}

std::unique_ptr<kv3::RecordSource> openRunsToRead(const QString& where, const QString& line, QIODevice& err)
{
    if (!line.isEmpty() && !kv3::isServerUri(where)) {
        write(err, QStringLiteral("kv3-test: a station's record file holds no line's name: --line reads a "
                                  "line's or a plant's server (--db postgresql://...)\n"));
        return nullptr;
    }
    auto source = kv3::openRecordSource(where);
    if (!source) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(source.error().message));
        return nullptr;
    }
    return std::move(source.value());
}

int runHistory(const HistoryArguments& arguments, QIODevice& out, QIODevice& err)
{
    const auto source = openRunsToRead(databaseToRead(arguments.database), arguments.line, err);
    if (!source)
        return 2;
    kv3::RunFilter unit;
    unit.serial = arguments.serial;
    unit.line = arguments.line;
    int runs = 0;
    const kv3::StoreStatus fault =
        source->forEachRun(unit, kv3::RunOrder::NewestFirst, [&](const kv3::TestRun& run) {
            ++runs;
            if (arguments.json)
                out.write(kv3::runJsonLine(run));
            else
                write(out, historyLine(run));
            return true;
        });
    if (fault) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(fault->message));
        return 2;
    }
    if (runs == 0) {
        write(err, QStringLiteral("kv3-test: no runs of unit \"%1\"\n").arg(arguments.serial));
        return 1;
    }
    return 0;
}

} // namespace station
