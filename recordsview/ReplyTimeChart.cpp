// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplyTimeChart.h"

#include "DayAxis.h"
#include "records/RecordedText.h"

#include <QCoreApplication>
#include <qcustomplot.h>

namespace records {

namespace {

const QColor kReaderColours[] = {QColor(70, 130, 180), QColor(205, 92, 92), QColor(60, 150, 110),
                                 QColor(150, 100, 180)};
// The y range over the highest value: the legend's rows fit above the lines.
constexpr double kHeadroom = 1.6;

} // namespace

ReplyTimeChart::ReplyTimeChart(QCustomPlot& plot) : m_plot(plot)
{
    m_plot.xAxis->setLabel(QCoreApplication::translate("records", "日期"));
    m_plot.yAxis->setLabel(QCoreApplication::translate("records", "应答时间 (ms)"));
    // A reader a row (its median, its 95th percentile), top left, above the lines: the
    // range leaves room for it (kHeadroom), where a slowing reader would rise at the right.
    m_plot.legend->setVisible(true);
    m_plot.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    m_plot.legend->setWrap(2);
    m_plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
}

QString ReplyTimeChart::medianName(const QString& reader)
{
    return QCoreApplication::translate("records", "%1 中位数").arg(kv3::shownStepName(reader));
}

QString ReplyTimeChart::p95Name(const QString& reader)
{
    return QCoreApplication::translate("records", "%1 第 95 百分位").arg(kv3::shownStepName(reader));
}

void ReplyTimeChart::show(const QList<kv3::ReplyTimes>& times)
{
    m_plot.clearGraphs();
    QDate first, last;
    double highest = 0;
    QCPGraph* median = nullptr;
    QCPGraph* p95 = nullptr;
    QString reader;
    QDate previous; // the reader's day before this one
    int readers = 0;
    for (const kv3::ReplyTimes& day : times) {
        if (!median || day.reader != reader) {
            reader = day.reader;
            const QColor colour = kReaderColours[readers++ % std::size(kReaderColours)];
            median = m_plot.addGraph();
            median->setName(medianName(reader));
            median->setPen(QPen(colour, 2));
            median->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 6));
            p95 = m_plot.addGraph();
            p95->setName(p95Name(reader));
            p95->setPen(QPen(colour, 2, Qt::DashLine));
            p95->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangle, 6));
            previous = QDate();
        }
        // Days without replies between two with them are a gap in the line, not a
        // straight stroke across them that looks like readings: QCustomPlot breaks a
        // line at a point that is no number.
        if (previous.isValid() && previous.daysTo(day.day) > 1) {
            const double gap = dayKey(previous.addDays(1));
            median->addData(gap, qQNaN());
            p95->addData(gap, qQNaN());
        }
        previous = day.day;
        median->addData(dayKey(day.day), day.medianMs);
        p95->addData(dayKey(day.day), day.p95Ms);
        highest = std::max(highest, day.p95Ms);
        if (!first.isValid() || day.day < first)
            first = day.day;
        if (!last.isValid() || day.day > last)
            last = day.day;
    }
    if (!first.isValid()) {
        last = QDate::currentDate();
        first = last.addDays(-6);
    }
    setDayTicks(*m_plot.xAxis, first, last);
    m_plot.yAxis->setRange(0, std::max(10.0, highest * kHeadroom));
    m_plot.replot();
}

} // namespace records
