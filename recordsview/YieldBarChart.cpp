// SPDX-License-Identifier: GPL-3.0-or-later
#include "YieldBarChart.h"

#include <QCoreApplication>
#include <qcustomplot.h>

namespace records {

YieldBarChart::YieldBarChart(QCustomPlot& plot, const QString& groupLabel) : m_plot(plot)
{
    m_plot.xAxis->setLabel(groupLabel);
    m_plot.yAxis->setLabel(QCoreApplication::translate("records", "直通率 (%)"));
    m_plot.yAxis->setRange(0, 105);
    auto* bars = new QCPBars(m_plot.xAxis, m_plot.yAxis);
    bars->setName(QCoreApplication::translate("records", "直通率"));
    bars->setWidth(0.6);
    bars->setBrush(QColor(60, 150, 110));
    bars->setPen(Qt::NoPen);
}

void YieldBarChart::show(const QList<YieldBar>& groups)
{
    auto* bars = static_cast<QCPBars*>(m_plot.plottable(0));
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    QVector<double> keys, values;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const YieldBar& group = groups[i];
        keys.append(double(i + 1));
        values.append(group.units > 0 ? 100.0 * group.passedFirstTime / group.units : 0.0);
        ticker->addTick(
            double(i + 1),
            QStringLiteral("%1\n%2/%3").arg(group.name).arg(group.passedFirstTime).arg(group.units));
    }
    m_plot.xAxis->setTicker(ticker);
    bars->setData(keys, values, true);
    m_plot.xAxis->setRange(0, double(std::max<qsizetype>(groups.size(), 1)) + 1);
    m_plot.replot();
}

} // namespace records
