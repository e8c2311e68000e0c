// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessControlChart.h"

#include "records/RecordedText.h"

#include <QCoreApplication>
#include <qcustomplot.h>

namespace records {

namespace {

const QColor kValues(70, 130, 180);
const QColor kCentre(60, 150, 110);
const QColor kLimits(205, 92, 92);
const QColor kProfile(150, 100, 180);

// A horizontal line across the runs, named in the legend once.
QCPGraph* addLevel(QCustomPlot& plot, double level, qsizetype runs, const QPen& pen, const QString& name)
{
    QCPGraph* line = plot.addGraph();
    line->setPen(pen);
    line->setName(name);
    line->addData(0, level);
    line->addData(double(std::max<qsizetype>(runs, 2) - 1), level);
    return line;
}

} // namespace

ProcessControlChart::ProcessControlChart(QCustomPlot& plot) : m_plot(plot)
{
    m_plot.xAxis->setLabel(QCoreApplication::translate("records", "运行（按时间顺序）"));
    m_plot.yAxis->setLabel(QCoreApplication::translate("records", "应答时间 (ms)"));
    m_plot.legend->setVisible(true);
    m_plot.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    m_plot.legend->setWrap(3);
    m_plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
}

QString ProcessControlChart::valuesName()
{
    return QCoreApplication::translate("records", "每次运行");
}
QString ProcessControlChart::centreName()
{
    return QCoreApplication::translate("records", "中心线");
}
QString ProcessControlChart::limitsName()
{
    return QCoreApplication::translate("records", "控制限");
}
QString ProcessControlChart::profileLimitName()
{
    return QCoreApplication::translate("records", "测试配置限值");
}
QString ProcessControlChart::signalsName()
{
    return QCoreApplication::translate("records", "信号");
}

void ProcessControlChart::clear()
{
    m_plot.clearGraphs();
    m_plot.replot();
}

void ProcessControlChart::show(const kv3::ReadingChart& chart)
{
    m_plot.clearGraphs();
    const kv3::spc::ChartLimits& limits = chart.baseline.limits;
    const qsizetype runs = chart.points.size();
    QCPGraph* values = m_plot.addGraph();
    values->setName(valuesName());
    values->setPen(QPen(kValues, 1.5));
    values->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 4));
    double lowest = limits.lower();
    double highest = limits.upper();
    for (qsizetype i = 0; i < runs; ++i) {
        values->addData(double(i), chart.points[i].value);
        lowest = std::min(lowest, chart.points[i].value);
        highest = std::max(highest, chart.points[i].value);
    }
    addLevel(m_plot, limits.centre, runs, QPen(kCentre, 1.5), centreName());
    addLevel(m_plot, limits.upper(), runs, QPen(kLimits, 1.5, Qt::DashLine), limitsName());
    addLevel(m_plot, limits.lower(), runs, QPen(kLimits, 1.5, Qt::DashLine), {})->removeFromLegend();
    if (chart.profileLimit) {
        addLevel(m_plot, *chart.profileLimit, runs, QPen(kProfile, 2, Qt::DashDotLine), profileLimitName());
        highest = std::max(highest, *chart.profileLimit);
    }
    // The runs a signal rests on, as red marks over their points.
    QCPGraph* marked = m_plot.addGraph();
    marked->setName(signalsName());
    marked->setLineStyle(QCPGraph::lsNone);
    marked->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(220, 40, 40), 8));
    for (const kv3::ChartSignal& signal : chart.signals_) {
        for (qsizetype i = signal.signal.first; i <= signal.signal.last; ++i)
            marked->addData(double(i), chart.points[i].value);
    }
    m_plot.xAxis->setRange(-0.5, double(std::max<qsizetype>(runs, 2)) - 0.5);
    const double span = std::max(highest - lowest, 1.0);
    // Headroom above for the legend's rows.
    m_plot.yAxis->setRange(lowest - 0.1 * span, highest + 0.5 * span);
    m_plot.replot();
}

QString chartTitle(const kv3::ReadingChart& chart)
{
    return QCoreApplication::translate("records", "%1 · %2")
        .arg(chart.station, kv3::shownStepName(chart.reading.step));
}

QString capabilityText(const kv3::ReadingChart& chart)
{
    if (chart.capability.cpk) {
        return QCoreApplication::translate("records", "Cpk %1（%2 次运行）")
            .arg(*chart.capability.cpk, 0, 'f', 2)
            .arg(chart.capability.runs);
    }
    if (!chart.profileLimit)
        return QCoreApplication::translate("records", "Cpk：测试配置无限值");
    if (chart.capability.notInControl)
        return QCoreApplication::translate("records", "Cpk：过程未受控（%1 个信号未关闭），不计算")
            .arg(chart.openSignals());
    return QCoreApplication::translate("records", "Cpk：运行次数不足（%1 次，至少 %2 次）")
        .arg(chart.capability.runs)
        .arg(kv3::spc::kMinimumCapabilityRuns);
}

QString signalText(const kv3::ChartSignal& signal)
{
    const QString rule =
        QCoreApplication::translate("kv3::spc::RunRule", kv3::spc::ruleShownName(signal.signal.rule));
    return signal.open ? QCoreApplication::translate("records", "%1（未关闭）").arg(rule) : rule;
}

} // namespace records
