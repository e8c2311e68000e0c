#include "StationYieldChart.h"

#include <QCoreApplication>
#include <qcustomplot.h>

namespace records {

StationYieldChart::StationYieldChart(QCustomPlot& plot) : m_plot(plot)
{
    m_plot.xAxis->setLabel(QCoreApplication::translate("records", "工位"));
    m_plot.yAxis->setLabel(QCoreApplication::translate("records", "直通率 (%)"));
    m_plot.yAxis->setRange(0, 105);
    auto* bars = new QCPBars(m_plot.xAxis, m_plot.yAxis);
    bars->setName(QCoreApplication::translate("records", "直通率"));
    bars->setWidth(0.6);
    bars->setBrush(QColor(60, 150, 110));
    bars->setPen(Qt::NoPen);
}

void StationYieldChart::show(const QList<kv3::StationYield>& stations)
{
    auto* bars = static_cast<QCPBars*>(m_plot.plottable(0));
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    QVector<double> keys, values;
    for (qsizetype i = 0; i < stations.size(); ++i) {
        const kv3::StationYield& station = stations[i];
        keys.append(double(i + 1));
        values.append(station.yield() * 100.0);
        ticker->addTick(
            double(i + 1),
            QStringLiteral("%1\n%2/%3").arg(station.station).arg(station.passedFirstTime).arg(station.units));
    }
    m_plot.xAxis->setTicker(ticker);
    bars->setData(keys, values, true);
    m_plot.xAxis->setRange(0, double(std::max<qsizetype>(stations.size(), 1)) + 1);
    m_plot.replot();
}

} // namespace records
