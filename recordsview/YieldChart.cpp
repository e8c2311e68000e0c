#include "YieldChart.h"

#include <QCoreApplication>
#include <qcustomplot.h>

namespace records {

namespace {

// A day's bar sits on its noon (UTC, as the dates are the stations' own calendar days).
double dayKey(const QDate& day)
{
    return double(QDateTime(day, QTime(12, 0), Qt::UTC).toSecsSinceEpoch());
}

constexpr double kDaySeconds = 24 * 3600;

} // namespace

YieldChart::YieldChart(QCustomPlot& plot) : m_plot(plot)
{
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(QStringLiteral("MM-dd"));
    ticker->setDateTimeSpec(Qt::UTC);
    m_plot.xAxis->setTicker(ticker);
    m_plot.xAxis->setLabel(QCoreApplication::translate("records", "日期"));
    m_plot.yAxis->setLabel(QCoreApplication::translate("records", "直通率 (%)"));
    m_plot.yAxis->setRange(0, 105);
    auto* bars = new QCPBars(m_plot.xAxis, m_plot.yAxis);
    bars->setName(QCoreApplication::translate("records", "直通率"));
    bars->setWidth(kDaySeconds * 0.7);
    bars->setBrush(QColor(70, 130, 180));
    bars->setPen(Qt::NoPen);
}

void YieldChart::show(const QList<kv3::DayYield>& days)
{
    auto* bars = static_cast<QCPBars*>(m_plot.plottable(0));
    QVector<double> keys, values;
    for (const kv3::DayYield& day : days) {
        keys.append(dayKey(day.day));
        values.append(day.yield() * 100.0);
    }
    bars->setData(keys, values, true);
    if (keys.isEmpty())
        m_plot.xAxis->setRange(dayKey(QDate::currentDate()) - 7 * kDaySeconds, dayKey(QDate::currentDate()));
    else
        m_plot.xAxis->setRange(keys.first() - kDaySeconds, keys.last() + kDaySeconds);
    m_plot.replot();
}

} // namespace records
