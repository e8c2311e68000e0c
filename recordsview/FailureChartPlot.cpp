// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailureChartPlot.h"

#include "ProcessControlChart.h"
#include "records/RecordedText.h"

#include <QCoreApplication>
#include <qcustomplot.h>

namespace records {

namespace {

const QColor kProportion(70, 130, 180);
const QColor kCentre(60, 150, 110);
const QColor kLimits(205, 92, 92);
// More period labels than this overlap on a window's width: every n-th is labelled.
constexpr qsizetype kMostLabels = 15;

QString periodLabel(const kv3::PeriodFailures& period)
{
    return period.hour < 0 ? period.day.toString(QStringLiteral("MM-dd"))
                           : QCoreApplication::translate("records", "%1 %2时")
                                 .arg(period.day.toString(QStringLiteral("MM-dd")))
                                 .arg(period.hour, 2, 10, QChar(u'0'));
}

} // namespace

FailureChartPlot::FailureChartPlot(QCustomPlot& plot) : m_plot(plot)
{
    m_plot.yAxis->setLabel(QCoreApplication::translate("records", "失败比例"));
    m_plot.legend->setVisible(true);
    m_plot.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    m_plot.legend->setWrap(4);
    m_plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
}

QString FailureChartPlot::proportionName()
{
    return QCoreApplication::translate("records", "失败比例");
}

QString FailureChartPlot::limitsName()
{
    return QCoreApplication::translate("records", "控制限（随运行次数）");
}

void FailureChartPlot::clear()
{
    m_plot.clearGraphs();
    m_plot.replot();
}

void FailureChartPlot::show(const kv3::FailureChart& chart)
{
    m_plot.clearGraphs();
    const qsizetype periods = chart.periods.size();
    QCPGraph* proportion = m_plot.addGraph();
    proportion->setName(proportionName());
    proportion->setPen(QPen(kProportion, 1.5));
    proportion->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
    QCPGraph* centre = m_plot.addGraph();
    centre->setName(ProcessControlChart::centreName());
    centre->setPen(QPen(kCentre, 1.5));
    QCPGraph* upper = m_plot.addGraph();
    upper->setName(limitsName());
    QCPGraph* lower = m_plot.addGraph();
    lower->removeFromLegend();
    for (QCPGraph* limit : {upper, lower}) {
        limit->setPen(QPen(kLimits, 1.5, Qt::DashLine));
        limit->setLineStyle(QCPGraph::lsStepCenter);
    }
    QCPGraph* marked = m_plot.addGraph();
    marked->setName(ProcessControlChart::signalsName());
    marked->setLineStyle(QCPGraph::lsNone);
    marked->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(220, 40, 40), 9));

    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    const qsizetype every = std::max<qsizetype>(1, (periods + kMostLabels - 1) / kMostLabels);
    double highest = chart.chart.centre;
    for (qsizetype i = 0; i < periods; ++i) {
        const kv3::spc::ProportionPoint& point = chart.chart.points[i];
        proportion->addData(double(i), point.proportion);
        upper->addData(double(i), point.upper);
        lower->addData(double(i), point.lower);
        highest = std::max({highest, point.proportion, point.upper});
        if (i % every == 0)
            ticker->addTick(double(i), periodLabel(chart.periods[i]));
    }
    centre->addData(-0.5, chart.chart.centre);
    centre->addData(double(std::max<qsizetype>(periods, 1)) - 0.5, chart.chart.centre);
    for (qsizetype index : chart.signalPeriods)
        marked->addData(double(index), chart.chart.points[index].proportion);
    m_plot.xAxis->setTicker(ticker);
    m_plot.xAxis->setRange(-0.5, double(std::max<qsizetype>(periods, 1)) - 0.5);
    // Headroom above for the legend's row.
    m_plot.yAxis->setRange(0, std::max(highest, 0.01) * 1.4);
    m_plot.replot();
}

QString failureChartTitle(const kv3::FailureChart& chart)
{
    return QCoreApplication::translate("records", "%1 · %2")
        .arg(chart.station, kv3::shownStepName(chart.test));
}

QString failureSummary(const kv3::FailureChart& chart)
{
    const QString centre =
        (chart.period == kv3::Period::Day ? QCoreApplication::translate("records", "p̄ %1（%2 天）")
                                          : QCoreApplication::translate("records", "p̄ %1（%2 小时）"))
            .arg(chart.chart.centre, 0, 'f', 3)
            .arg(chart.periods.size());
    if (!chart.open())
        return centre;
    return QCoreApplication::translate("records", "%1，%2 超出控制上限（未关闭）")
        .arg(centre, periodLabel(chart.periods.last()));
}

QString failureSignalText(const kv3::FailureChart& chart, qsizetype signal)
{
    const qsizetype index = chart.signalPeriods[signal];
    const QString text = QCoreApplication::translate("records", "%1 失败比例超出控制上限")
                             .arg(periodLabel(chart.periods[index]));
    return index == chart.periods.size() - 1
               ? QCoreApplication::translate("records", "%1（未关闭）").arg(text)
               : text;
}

} // namespace records
