// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessControl.h"

#include "ProfileLimits.h"

#include <QUrl>

namespace kv3 {

namespace {

const QString kFirst = QStringLiteral("first:");
const QString kDates = QStringLiteral("dates:");
const QString kLast30 = QStringLiteral("last-30-days");
constexpr int kLastDays = 30;

// The settings group of a station's reading: the station's name percent-encoded, so a
// "/" in it makes no subgroup.
QString groupOf(const QString& station, const ChartedReading& reading)
{
    return QStringLiteral("control/%1/%2/%3")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(station)), reading.step, reading.reading->key());
}

} // namespace

QList<ChartedReading> chartedReadings()
{
    QList<ChartedReading> charted;
    for (const TestEntry& test : testCatalog()) {
        if (test.steps.size() != 1)
            continue; // the automatic test's steps are the single tests'
        for (const StepReading& stepReading : test.readings) {
            const Reading* reading = findReading(stepReading.key);
            if (reading && reading->limit == LimitKind::AtMost)
                charted.append({test.steps.first(), reading});
        }
    }
    return charted;
}

QString BaselineChoice::text() const
{
    switch (kind) {
    case Kind::FirstRuns:
        return kFirst + QString::number(runs);
    case Kind::DateRange:
    case Kind::Last30Days:
        return kDates + since.toString(Qt::ISODate) + QStringLiteral("..") + until.toString(Qt::ISODate);
    }
    return {};
}

std::optional<BaselineChoice> BaselineChoice::fromText(QStringView text, const QDate& today)
{
    BaselineChoice choice;
    if (text == kLast30) {
        choice.kind = Kind::Last30Days;
        choice.since = today.addDays(-kLastDays);
        choice.until = today.addDays(-1);
        return choice;
    }
    if (text.startsWith(kFirst)) {
        bool ok = false;
        choice.runs = text.mid(kFirst.size()).toInt(&ok);
        if (!ok || choice.runs < 2)
            return std::nullopt;
        return choice;
    }
    if (text.startsWith(kDates)) {
        const auto days = text.mid(kDates.size()).split(u"..");
        if (days.size() != 2)
            return std::nullopt;
        choice.kind = Kind::DateRange;
        choice.since = QDate::fromString(days[0].toString(), Qt::ISODate);
        choice.until = QDate::fromString(days[1].toString(), Qt::ISODate);
        if (!choice.since.isValid() || !choice.until.isValid() || choice.until < choice.since)
            return std::nullopt;
        return choice;
    }
    return std::nullopt;
}

StoreResult<std::optional<KeptBaseline>> computeBaseline(RecordSource& source, const RunFilter& series,
                                                         const ChartedReading& reading,
                                                         const BaselineChoice& choice)
{
    RunFilter filter = series;
    if (choice.kind != BaselineChoice::Kind::FirstRuns) {
        filter.since = choice.since;
        filter.until = choice.until;
    } else {
        filter.limit = choice.runs; // the first runs only, not the whole series
    }
    auto points = source.readingSeries(filter, reading.step, reading.reading->name, reading.reading->unit);
    if (!points)
        return points.error();
    QList<double> values;
    for (const ReadingPoint& point : points.value()) {
        if (choice.kind == BaselineChoice::Kind::FirstRuns && values.size() == choice.runs)
            break;
        values.append(point.value);
    }
    const auto limits = spc::individualsLimits(values);
    if (!limits)
        return std::optional<KeptBaseline>();
    return std::optional<KeptBaseline>(KeptBaseline{choice, *limits});
}

std::optional<KeptBaseline> keptBaseline(const QSettings& settings, const QString& station,
                                         const ChartedReading& reading)
{
    const QString group = groupOf(station, reading);
    const auto choice =
        BaselineChoice::fromText(settings.value(group + QStringLiteral("/baseline")).toString(), {});
    bool centreOk = false, rangeOk = false, runsOk = false;
    KeptBaseline kept;
    kept.limits.centre = settings.value(group + QStringLiteral("/centre")).toDouble(&centreOk);
    kept.limits.averageMovingRange =
        settings.value(group + QStringLiteral("/average_moving_range")).toDouble(&rangeOk);
    kept.limits.runs = settings.value(group + QStringLiteral("/runs")).toInt(&runsOk);
    if (!choice || !centreOk || !rangeOk || !runsOk)
        return std::nullopt;
    kept.choice = *choice;
    return kept;
}

void keepBaseline(QSettings& settings, const QString& station, const ChartedReading& reading,
                  const KeptBaseline& baseline)
{
    const QString group = groupOf(station, reading);
    settings.setValue(group + QStringLiteral("/baseline"), baseline.choice.text());
    settings.setValue(group + QStringLiteral("/centre"), baseline.limits.centre);
    settings.setValue(group + QStringLiteral("/average_moving_range"), baseline.limits.averageMovingRange);
    settings.setValue(group + QStringLiteral("/runs"), baseline.limits.runs);
}

spc::RuleSet ruleSetting(const QSettings& settings)
{
    const QVariant value = settings.value(QStringLiteral("control/rules"));
    if (!value.isValid())
        return spc::RuleSet::all();
    spc::RuleSet rules;
    for (const QString& name : value.toStringList()) {
        if (const auto rule = spc::ruleFromName(name.trimmed()))
            rules = rules.with(*rule);
    }
    return rules;
}

int ReadingChart::openSignals() const
{
    return int(std::count_if(signals_.begin(), signals_.end(), [](const ChartSignal& s) { return s.open; }));
}

ReadingChart chartOf(const QString& station, const ChartedReading& reading, const KeptBaseline& baseline,
                     const QList<ReadingPoint>& points, spc::RuleSet rules,
                     std::optional<double> profileLimit)
{
    ReadingChart chart{station, reading, baseline, points};
    chart.profileLimit = profileLimit;
    QList<double> values;
    values.reserve(points.size());
    for (const ReadingPoint& point : points)
        values.append(point.value);
    for (const spc::Signal& signal : spc::findSignals(values, baseline.limits, rules)) {
        ChartSignal charted{signal, points.mid(signal.first, signal.last - signal.first + 1)};
        charted.open = signal.last == points.size() - 1;
        chart.signals_.append(charted);
    }
    if (const auto all = spc::individualsLimits(values)) {
        if (profileLimit)
            chart.capability = spc::upperCapability(*all, *profileLimit);
        else
            chart.capability.runs = all->runs;
        if (profileLimit && chart.openSignals() > 0) {
            chart.capability.cpk.reset();
            chart.capability.notInControl = true;
        }
    } else {
        chart.capability.runs = int(values.size());
    }
    return chart;
}

std::optional<double> profileLimitOf(const QSettings& settings, const ChartedReading& reading)
{
    const auto profile = profileInForce(settings);
    const TestProfile* inForce = std::get_if<TestProfile>(&profile);
    if (!inForce)
        return std::nullopt;
    const auto limit = limitOf(*inForce, reading.step, reading.reading->key());
    if (!limit || limit->kind() != LimitKind::AtMost)
        return std::nullopt;
    return limit->value().toDouble();
}

StoreResult<std::optional<ReadingChart>> drawChart(RecordSource& source, QSettings& settings,
                                                   const ChartRequest& request)
{
    const ChartedReading& reading = request.reading;
    auto points =
        source.readingSeries(request.series, reading.step, reading.reading->name, reading.reading->unit);
    if (!points)
        return points.error();
    if (points.value().size() < 2)
        return std::optional<ReadingChart>();
    std::optional<KeptBaseline> baseline =
        request.newBaseline ? std::nullopt : keptBaseline(settings, request.station, reading);
    if (!baseline) {
        const BaselineChoice choice = request.newBaseline.value_or(BaselineChoice{});
        if (choice.kind == BaselineChoice::Kind::FirstRuns && !request.series.since &&
            !request.series.until) {
            // The chart shows all the station's runs: its first ones are the baseline's,
            // already read.
            QList<double> values;
            for (const ReadingPoint& point : points.value().mid(0, choice.runs))
                values.append(point.value);
            baseline = KeptBaseline{choice, *spc::individualsLimits(values)};
        } else {
            // The baseline's runs are the station's whatever dates the chart shows.
            RunFilter all = request.series;
            all.since.reset();
            all.until.reset();
            auto computed = computeBaseline(source, all, reading, choice);
            if (!computed)
                return computed.error();
            baseline = computed.value();
        }
        if (!baseline)
            return std::optional<ReadingChart>();
        const bool complete = request.newBaseline || baseline->limits.runs >= baseline->choice.runs ||
                              baseline->choice.kind != BaselineChoice::Kind::FirstRuns;
        if (request.keep && complete)
            keepBaseline(settings, request.station, reading, *baseline);
        else
            baseline->provisional = true;
    }
    return std::optional<ReadingChart>(chartOf(request.station, reading, *baseline, points.value(),
                                               ruleSetting(settings), profileLimitOf(settings, reading)));
}

} // namespace kv3
