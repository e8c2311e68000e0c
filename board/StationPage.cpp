// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationPage.h"

#include "ControlCharts.h"
#include "SessionRecords.h"
#include "ShownText.h"

#include <QJsonArray>

namespace board {

namespace {

kv3::StoreResult<QJsonArray> paretoOf(kv3::RecordSource& source, const QString& station, const QDate& today,
                                      Language language)
{
    kv3::RunFilter filter;
    filter.station = station;
    filter.mode = kv3::modeName(kv3::RunMode::Production);
    filter.since = today;
    filter.until = today;
    const auto causes = source.failingMeasurements(filter);
    if (!causes)
        return causes.error();
    QJsonArray pareto;
    for (const kv3::MeasurementFailures& cause : causes.value())
        pareto.append(QJsonObject{
            {QStringLiteral("step"), cause.step},
            {QStringLiteral("measurement"), cause.measurement},
            {QStringLiteral("stepShown"), shownStep(cause.step, language)},
            {QStringLiteral("measurementShown"),
             cause.measurement.isEmpty() ? QString() : shownMeasurement(cause.measurement, language)},
            {QStringLiteral("failures"), cause.failures}});
    return pareto;
}

} // namespace

kv3::StoreResult<QJsonObject> stationPage(kv3::LineConnection& connection, const QString& station,
                                          Language language, QSettings& settings)
{
    SessionRecords records(connection);
    kv3::RunFilter last;
    last.station = station;
    last.limit = kStationPageRuns;
    const auto found = records.findRuns(last, kv3::RunOrder::NewestFirst);
    if (!found)
        return found.error();
    QJsonArray runs;
    for (const kv3::TestRun& run : found.value())
        runs.append(shownRunJson(run, language));
    QJsonObject page{{QStringLiteral("station"), station},
                     {QStringLiteral("runs"), runs},
                     {QStringLiteral("pareto"), QJsonArray()},
                     {QStringLiteral("charts"), QJsonArray()},
                     {QStringLiteral("chartDays"), kChartDays}};

    const auto today = stationToday(records, station);
    if (!today)
        return today.error();
    if (!today.value())
        return page;
    page.insert(QStringLiteral("today"), today.value()->toString(Qt::ISODate));
    const auto pareto = paretoOf(records, station, *today.value(), language);
    if (!pareto)
        return pareto.error();
    page.insert(QStringLiteral("pareto"), pareto.value());
    const auto charts = stationCharts(records, station, *today.value(), settings);
    if (!charts)
        return charts.error();
    QJsonArray chartList;
    for (const kv3::ReadingChart& chart : charts.value())
        chartList.append(chartJson(chart, language));
    page.insert(QStringLiteral("charts"), chartList);
    return page;
}

} // namespace board
