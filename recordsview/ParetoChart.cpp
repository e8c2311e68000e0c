// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParetoChart.h"

#include "records/RecordedText.h"

#include <QCoreApplication>
#include <qcustomplot.h>

namespace records {

ParetoChart::ParetoChart(QCustomPlot& plot) : m_plot(plot)
{
    m_plot.xAxis->setLabel(QCoreApplication::translate("records", "步骤 / 超限的测量值"));
    m_plot.yAxis->setLabel(QCoreApplication::translate("records", "失败次数"));
    // Counts are whole numbers: ticks at 1, 2, 5, 10, ... and never between.
    auto counts = QSharedPointer<QCPAxisTickerFixed>::create();
    counts->setTickStep(1.0);
    counts->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    m_plot.yAxis->setTicker(counts);
    m_plot.yAxis->setSubTicks(false);
    m_plot.yAxis2->setVisible(true);
    m_plot.yAxis2->setLabel(QCoreApplication::translate("records", "累计 (%)"));
    m_plot.yAxis2->setRange(0, 105);
    auto* bars = new QCPBars(m_plot.xAxis, m_plot.yAxis);
    bars->setName(QCoreApplication::translate("records", "失败次数"));
    bars->setWidth(0.6);
    bars->setBrush(QColor(205, 92, 92));
    bars->setPen(Qt::NoPen);
    QCPGraph* cumulative = m_plot.addGraph(m_plot.xAxis, m_plot.yAxis2);
    cumulative->setName(QCoreApplication::translate("records", "累计"));
    cumulative->setPen(QPen(QColor(40, 40, 40), 2));
    cumulative->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 6));
}

QString ParetoChart::barLabel(const kv3::MeasurementFailures& cause)
{
    const QString step = kv3::shownStepName(cause.step);
    if (cause.measurement.isEmpty())
        return QCoreApplication::translate("records", "%1\n其他原因").arg(step);
    // The measurement's key ("reply_ms"), shown by the reading's name.
    const QString shown = kv3::shownMeasurementName(cause.measurement);
    return QStringLiteral("%1\n%2").arg(step, shown);
}

void ParetoChart::show(const QList<kv3::MeasurementFailures>& causes)
{
    auto* bars = static_cast<QCPBars*>(m_plot.plottable(0));
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    QVector<double> keys, counts, shares;
    double total = 0;
    for (const kv3::MeasurementFailures& cause : causes)
        total += cause.failures;
    double sum = 0;
    for (qsizetype i = 0; i < causes.size(); ++i) {
        keys.append(double(i + 1));
        counts.append(causes[i].failures);
        sum += causes[i].failures;
        shares.append(100.0 * sum / total);
        ticker->addTick(double(i + 1), barLabel(causes[i]));
    }
    m_plot.xAxis->setTicker(ticker);
    bars->setData(keys, counts, true);
    m_plot.graph(0)->setData(keys, shares, true);
    m_plot.xAxis->setRange(0, double(std::max<qsizetype>(causes.size(), 1)) + 1);
    m_plot.yAxis->setRange(0, std::max(1.0, counts.isEmpty() ? 1.0 : counts.first() * 1.1));
    m_plot.replot();
}

} // namespace records
