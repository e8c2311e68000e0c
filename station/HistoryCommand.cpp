#include "HistoryCommand.h"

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

} // namespace

QString historyUsage()
{
    return QStringLiteral("Usage: kv3-test history SN [--db PATH] [--json]\n");
}

std::variant<HistoryArguments, UsageError> parseHistoryArguments(const QStringList& words)
{
    HistoryArguments arguments;
    bool haveSerial = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (word == QStringLiteral("--json")) {
            arguments.json = true;
        } else if (word == QStringLiteral("--db")) {
            if (++i == words.size())
                return UsageError{QStringLiteral("--db needs a path")};
            arguments.database = words[i];
        } else if (word.startsWith(QStringLiteral("--"))) {
            return UsageError{QStringLiteral("unknown option %1").arg(word)};
        } else if (haveSerial) {
            return UsageError{QStringLiteral("one serial only (\"%1\" is a second)").arg(word)};
        } else {
            arguments.serial = word;
            haveSerial = true;
        }
    }
    if (!haveSerial)
        return UsageError{QStringLiteral("history needs a serial")};
    // The same check as a run's serial: an empty serial never stands for every unit.
    if (QString problem = kv3::serialProblem(arguments.serial, {}); !problem.isEmpty())
        return UsageError{problem};
    return arguments;
}

QString databaseToRead(const QString& given)
{
    return given.isEmpty() ? kv3::recordSettings(QSettings()).databasePath : given;
}

int runHistory(const HistoryArguments& arguments, QIODevice& out, QIODevice& err)
{
    auto store = kv3::RecordStore::open(databaseToRead(arguments.database), kv3::RecordStore::Access::Read);
    if (!store) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(store.error().message));
        return 2;
    }
    kv3::RunFilter unit;
    unit.serial = arguments.serial;
    int runs = 0;
    const kv3::StoreStatus fault =
        store.value()->forEachRun(unit, kv3::RunOrder::NewestFirst, [&](const kv3::TestRun& run) {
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
