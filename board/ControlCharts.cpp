// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlCharts.h"

#include "SessionRecords.h"
#include "ShownText.h"

#include <QDateTime>
#include <QSettings>

namespace board {

namespace {

QString shownReading(const kv3::ChartedReading& reading, Language language)
{
    return shownStep(reading.step, language) + u' ' + shownMeasurement(reading.reading->key(), language);
}

QJsonObject bothLanguages(const std::function<QString(Language)>& shown)
{
    return {{languageTag(Language::Chinese), shown(Language::Chinese)},
            {languageTag(Language::English), shown(Language::English)}};
}

} // namespace

kv3::StoreResult<std::optional<QDate>> stationToday(kv3::RecordSource& source, const QString& station)
{
    kv3::RunFilter newest;
    newest.station = station;
    newest.mode = kv3::modeName(kv3::RunMode::Production);
    newest.limit = 1;
    const auto runs = source.findRuns(newest, kv3::RunOrder::NewestFirst);
    if (!runs)
        return runs.error();
    if (runs.value().isEmpty())
        return std::optional<QDate>();
    const int offset = runs.value().first().start.offsetFromUtc();
    return std::optional<QDate>(QDateTime::currentDateTimeUtc().toOffsetFromUtc(offset).date());
}

kv3::StoreResult<QList<kv3::ReadingChart>> stationCharts(kv3::RecordSource& source, const QString& station,
                                                         const QDate& today, QSettings& settings)
{
    kv3::ChartRequest request;
    request.station = station;
    request.series.station = station;
    request.series.mode = kv3::modeName(kv3::RunMode::Production);
    request.series.since = today.addDays(1 - kChartDays);
    request.series.until = today;
    request.keep = false;
    QList<kv3::ReadingChart> charts;
    for (const kv3::ChartedReading& reading : kv3::chartedReadings()) {
        request.reading = reading;
        const auto chart = kv3::drawChart(source, settings, request);
        if (!chart)
            return chart.error();
        if (chart.value())
            charts.append(*chart.value());
    }
    return charts;
}

kv3::StoreResult<QList<kv3::ReadingChart>> currentCharts(kv3::RecordSource& source, const QString& station,
                                                         QSettings& settings)
{
    const auto today = stationToday(source, station);
    if (!today)
        return today.error();
    if (!today.value())
        return QList<kv3::ReadingChart>();
    return stationCharts(source, station, *today.value(), settings);
}

QJsonArray openWarnings(const QList<kv3::ReadingChart>& charts)
{
    QJsonArray warnings;
    for (const kv3::ReadingChart& chart : charts) {
        for (const kv3::ChartSignal& signal : chart.signals_) {
            if (!signal.open)
                continue;
            warnings.append(QJsonObject{
                {QStringLiteral("step"), chart.reading.step},
                {QStringLiteral("reading"), chart.reading.reading->key()},
                {QStringLiteral("rule"), kv3::spc::ruleName(signal.signal.rule)},
                {QStringLiteral("direction"), signal.signal.direction},
                {QStringLiteral("readingShown"),
                 bothLanguages([&](Language language) { return shownReading(chart.reading, language); })},
                {QStringLiteral("ruleShown"),
                 bothLanguages([&](Language language) { return shownRule(signal.signal.rule, language); })},
            });
        }
    }
    return warnings;
}

kv3::StoreStatus StationWarnings::mark(kv3::LineConnection& connection, QJsonObject& tile)
{
    const QString station = tile.value(QStringLiteral("station")).toString();
    auto known = m_known.constFind(station);
    if (known == m_known.constEnd()) {
        SessionRecords records(connection);
        QSettings settings;
        const auto charts = currentCharts(records, station, settings);
        if (!charts)
            return charts.error();
        known = m_known.insert(station, openWarnings(charts.value()));
    }
    if (!known->isEmpty())
        tile.insert(QStringLiteral("warnings"), *known);
    return std::nullopt;
}

QJsonObject chartJson(const kv3::ReadingChart& chart, Language language)
{
    QJsonArray points;
    for (const kv3::ReadingPoint& point : chart.points)
        points.append(QJsonObject{{QStringLiteral("value"), point.value},
                                  {QStringLiteral("serial"), point.serial},
                                  {QStringLiteral("run"), point.run.toString(QUuid::WithoutBraces)}});
    QJsonArray signalList;
    for (const kv3::ChartSignal& signal : chart.signals_)
        signalList.append(QJsonObject{{QStringLiteral("rule"), kv3::spc::ruleName(signal.signal.rule)},
                                      {QStringLiteral("shown"), shownRule(signal.signal.rule, language)},
                                      {QStringLiteral("direction"), signal.signal.direction},
                                      {QStringLiteral("first"), qint64(signal.signal.first)},
                                      {QStringLiteral("last"), qint64(signal.signal.last)},
                                      {QStringLiteral("open"), signal.open}});
    const kv3::spc::ChartLimits& limits = chart.baseline.limits;
    QJsonObject json{{QStringLiteral("step"), chart.reading.step},
                     {QStringLiteral("reading"), chart.reading.reading->key()},
                     {QStringLiteral("unit"), chart.reading.reading->unit},
                     {QStringLiteral("shown"), shownReading(chart.reading, language)},
                     {QStringLiteral("centre"), limits.centre},
                     {QStringLiteral("upper"), limits.upper()},
                     {QStringLiteral("lower"), limits.lower()},
                     {QStringLiteral("baselineRuns"), limits.runs},
                     {QStringLiteral("provisional"), chart.baseline.provisional},
                     {QStringLiteral("points"), points},
                     {QStringLiteral("signals"), signalList}};
    if (chart.profileLimit)
        json.insert(QStringLiteral("profileLimit"), *chart.profileLimit);
    return json;
}

} // namespace board
