// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatsCommand.h"

#include "HistoryCommand.h"
#include "records/FailureChart.h"
#include "records/HiddenCharacters.h"
#include "records/ProcessControl.h"
#include "records/RecordStore.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace station {

namespace {

void write(QIODevice& device, const QString& text)
{
    device.write(text.toUtf8());
}

QString direction(const kv3::spc::Signal& signal)
{
    if (signal.rule == kv3::spc::RunRule::SixTrending)
        return signal.direction > 0 ? QStringLiteral("rising") : QStringLiteral("falling");
    return signal.direction > 0 ? QStringLiteral("above") : QStringLiteral("below");
}

QJsonValue number(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

QJsonObject chartJson(const kv3::ReadingChart& chart)
{
    const kv3::spc::ChartLimits& limits = chart.baseline.limits;
    QJsonArray signalList;
    for (const kv3::ChartSignal& signal : chart.signals_) {
        QJsonArray runs;
        for (const kv3::ReadingPoint& run : signal.runs) {
            runs.append(QJsonObject{{"id", run.run.toString(QUuid::WithoutBraces)},
                                    {"serial", run.serial},
                                    {"value", run.value}});
        }
        signalList.append(QJsonObject{{"rule", kv3::spc::ruleName(signal.signal.rule)},
                                      {"direction", direction(signal.signal)},
                                      {"open", signal.open},
                                      {"runs", runs}});
    }
    QJsonObject capability{{"runs", chart.capability.runs}, {"cpk", number(chart.capability.cpk)}};
    if (!chart.capability.cpk)
        capability.insert("note", chart.profileLimit ? QStringLiteral("not enough runs")
                                                     : QStringLiteral("no profile limit"));
    return QJsonObject{
        {"station", chart.station},
        {"reader", chart.reading.step},
        {"reading", chart.reading.reading->key()},
        {"unit", chart.reading.reading->unit},
        {"runs", int(chart.points.size())},
        {"baseline", QJsonObject{{"choice", chart.baseline.choice.text()},
                                 {"runs", limits.runs},
                                 {"kept", !chart.baseline.provisional}}},
        {"centre", limits.centre},
        {"upper_control_limit", limits.upper()},
        {"lower_control_limit", limits.lower()},
        {"average_moving_range", limits.averageMovingRange},
        {"moving_range_upper_limit", limits.movingRangeUpper()},
        {"profile_limit", number(chart.profileLimit)},
        {"capability", capability},
        {"latest", chart.points.isEmpty() ? QJsonValue() : QJsonValue(chart.points.last().value)},
        {"signals", signalList},
        {"open_signals", chart.openSignals()},
    };
}

// "bench-1  rfid reply_ms  120 runs  centre 12.5  limits 8.1..16.9  Cpk 1.42 (120 runs)  2 signals, 1 open"
QString chartText(const kv3::ReadingChart& chart)
{
    const kv3::spc::ChartLimits& limits = chart.baseline.limits;
    QString cpk = chart.capability.cpk ? QStringLiteral("Cpk %1 (%2 runs)")
                                             .arg(*chart.capability.cpk, 0, 'f', 2)
                                             .arg(chart.capability.runs)
                  : chart.profileLimit
                      ? QStringLiteral("Cpk: not enough runs (%1)").arg(chart.capability.runs)
                      : QStringLiteral("Cpk: no profile limit");
    QString text =
        QStringLiteral(
            "%1  %2 %3  %4 runs  centre %5  limits %6..%7  baseline %8 (%9 runs%12)  %10  %11 open\n")
            .arg(kv3::withHiddenShown(chart.station), chart.reading.step, chart.reading.reading->key())
            .arg(chart.points.size())
            .arg(limits.centre, 0, 'f', 2)
            .arg(limits.lower(), 0, 'f', 2)
            .arg(limits.upper(), 0, 'f', 2)
            .arg(chart.baseline.choice.text())
            .arg(limits.runs)
            .arg(cpk)
            .arg(chart.openSignals())
            .arg(chart.baseline.provisional ? QStringLiteral(", not kept yet") : QString());
    for (const kv3::ChartSignal& signal : chart.signals_) {
        QStringList runs;
        for (const kv3::ReadingPoint& run : signal.runs)
            runs.append(QStringLiteral("%1 %2").arg(kv3::withHiddenShown(run.serial),
                                                    run.run.toString(QUuid::WithoutBraces)));
        text += QStringLiteral("  %1 %2 %3: %4\n")
                    .arg(signal.open ? QStringLiteral("OPEN  ") : QStringLiteral("closed"),
                         kv3::spc::ruleName(signal.signal.rule), direction(signal.signal),
                         runs.join(QStringLiteral(", ")));
    }
    return text;
}

QJsonObject failureJson(const kv3::FailureChart& chart)
{
    QJsonArray periods;
    for (qsizetype i = 0; i < chart.periods.size(); ++i) {
        const kv3::spc::ProportionPoint& point = chart.chart.points[i];
        periods.append(QJsonObject{{"period", kv3::periodText(chart.periods[i])},
                                   {"runs", point.runs},
                                   {"failed", point.failed},
                                   {"proportion", point.proportion},
                                   {"lower_control_limit", point.lower},
                                   {"upper_control_limit", point.upper}});
    }
    QJsonArray signalList;
    for (qsizetype i = 0; i < chart.signalPeriods.size(); ++i) {
        const qsizetype index = chart.signalPeriods[i];
        const kv3::FailureChart::SignalRuns& failing = chart.signalRuns[i];
        QJsonArray runs;
        for (const kv3::FailingRun& run : failing.runs)
            runs.append(QJsonObject{{"id", run.run.toString(QUuid::WithoutBraces)}, {"serial", run.serial}});
        signalList.append(QJsonObject{{"period", kv3::periodText(chart.periods[index])},
                                      {"open", index == chart.periods.size() - 1},
                                      {"runs", runs},
                                      {"unlisted_runs", failing.unlisted}});
    }
    return QJsonObject{
        {"station", chart.station},
        {"test", chart.test},
        {"per", chart.period == kv3::Period::Day ? QStringLiteral("day") : QStringLiteral("hour")},
        {"centre", chart.chart.centre},
        {"periods", periods},
        {"signals", signalList},
        {"open_signals", chart.open() ? 1 : 0},
    };
}

// "bench-1  auto  failing per day  p 0.052 over 6 days  1 above its limit, 1 open"
QString failureText(const kv3::FailureChart& chart)
{
    const bool perDay = chart.period == kv3::Period::Day;
    QString text = QStringLiteral("%1  %2  failing per %3  p %4 over %5 %6  %7 above its limit, %8 open\n")
                       .arg(kv3::withHiddenShown(chart.station), chart.test,
                            perDay ? QStringLiteral("day") : QStringLiteral("hour"))
                       .arg(chart.chart.centre, 0, 'f', 3)
                       .arg(chart.periods.size())
                       .arg(perDay ? QStringLiteral("days") : QStringLiteral("hours"))
                       .arg(chart.signalPeriods.size())
                       .arg(chart.open() ? 1 : 0);
    for (qsizetype i = 0; i < chart.signalPeriods.size(); ++i) {
        const qsizetype index = chart.signalPeriods[i];
        const kv3::spc::ProportionPoint& point = chart.chart.points[index];
        const kv3::FailureChart::SignalRuns& failing = chart.signalRuns[i];
        QStringList runs;
        for (const kv3::FailingRun& run : failing.runs)
            runs.append(QStringLiteral("%1 %2").arg(kv3::withHiddenShown(run.serial),
                                                    run.run.toString(QUuid::WithoutBraces)));
        if (failing.unlisted > 0)
            runs.append(QStringLiteral("and %1 more").arg(failing.unlisted));
        text +=
            QStringLiteral("  %1 %2: %3 of %4 failed (%5, limit %6): %7\n")
                .arg(index == chart.periods.size() - 1 ? QStringLiteral("OPEN  ") : QStringLiteral("closed"),
                     kv3::periodText(chart.periods[index]))
                .arg(point.failed)
                .arg(point.runs)
                .arg(point.proportion, 0, 'f', 3)
                .arg(point.upper, 0, 'f', 3)
                .arg(runs.join(QStringLiteral(", ")));
    }
    return text;
}

} // namespace

QString statsUsage()
{
    return QStringLiteral("Usage: kv3-test stats [--db PATH] [--station NAME] [--baseline "
                          "first:N|dates:FROM..TO|last-30-days] [--per-hour] [--demo] [--json]\n");
}

std::variant<StatsArguments, UsageError> parseStatsArguments(const QStringList& words)
{
    StatsArguments arguments;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        auto valueOf = [&](QString& value) -> std::optional<UsageError> {
            if (++i == words.size())
                return UsageError{QStringLiteral("%1 needs a value").arg(word)};
            value = words[i];
            return std::nullopt;
        };
        if (word == QStringLiteral("--json")) {
            arguments.json = true;
        } else if (word == QStringLiteral("--demo")) {
            arguments.demo = true;
        } else if (word == QStringLiteral("--per-hour")) {
            arguments.perHour = true;
        } else if (word == QStringLiteral("--db")) {
            if (auto error = valueOf(arguments.database))
                return *error;
        } else if (word == QStringLiteral("--station")) {
            if (auto error = valueOf(arguments.station))
                return *error;
        } else if (word == QStringLiteral("--baseline")) {
            if (auto error = valueOf(arguments.baseline))
                return *error;
            if (!kv3::BaselineChoice::fromText(arguments.baseline, QDate::currentDate()))
                return UsageError{QStringLiteral("--baseline takes first:N (N at least 2), dates:FROM..TO or "
                                                 "last-30-days, not \"%1\"")
                                      .arg(arguments.baseline)};
        } else {
            return UsageError{QStringLiteral("unknown argument %1").arg(word)};
        }
    }
    return arguments;
}

int runStats(const StatsArguments& arguments, QIODevice& out, QIODevice& err)
{
    auto store = kv3::RecordStore::open(databaseToRead(arguments.database), kv3::RecordStore::Access::Read);
    if (!store) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(store.error().message));
        return 2;
    }
    kv3::RecordSource& source = *store.value();
    QStringList stations{arguments.station};
    if (arguments.station.isEmpty()) {
        auto all = source.stations();
        if (!all) {
            write(err, QStringLiteral("kv3-test: %1\n").arg(all.error().message));
            return 2;
        }
        stations = all.value();
    }
    QSettings settings;
    const kv3::spc::RuleSet rules = kv3::ruleSetting(settings);
    const auto chosen = kv3::BaselineChoice::fromText(arguments.baseline, QDate::currentDate());

    QJsonArray charts;
    int open = 0;
    for (const QString& station : stations) {
        kv3::ChartRequest request;
        request.station = station;
        request.series.station = station;
        request.series.mode = arguments.demo ? QStringLiteral("demo") : QStringLiteral("production");
        request.newBaseline = chosen;
        for (const kv3::ChartedReading& reading : kv3::chartedReadings()) {
            request.reading = reading;
            const auto chart = kv3::drawChart(source, settings, request);
            if (!chart) {
                write(err, QStringLiteral("kv3-test: %1\n").arg(chart.error().message));
                return 2;
            }
            if (!chart.value())
                continue; // fewer than two runs: no moving range yet
            open += chart.value()->openSignals();
            if (arguments.json)
                charts.append(chartJson(*chart.value()));
            else
                write(out, chartText(*chart.value()));
        }
    }
    settings.sync();

    QJsonArray proportions;
    for (const QString& station : stations) {
        kv3::RunFilter runs;
        runs.station = station;
        runs.mode = arguments.demo ? QStringLiteral("demo") : QStringLiteral("production");
        const auto failures =
            kv3::drawFailureCharts(source, runs, arguments.perHour ? kv3::Period::Hour : kv3::Period::Day);
        if (!failures) {
            write(err, QStringLiteral("kv3-test: %1\n").arg(failures.error().message));
            return 2;
        }
        for (const kv3::FailureChart& chart : failures.value()) {
            open += chart.open() ? 1 : 0;
            if (arguments.json)
                proportions.append(failureJson(chart));
            else
                write(out, failureText(chart));
        }
    }
    if (arguments.json) {
        const QJsonObject state{{"charts", charts},
                                {"proportions", proportions},
                                {"open_signals", open},
                                {"rules", QJsonArray::fromStringList(rules.names())}};
        out.write(QJsonDocument(state).toJson(QJsonDocument::Compact) + '\n');
    }
    return open > 0 ? 1 : 0;
}

} // namespace station
