#include "YieldChart.h"

#include "DayAxis.h"

#include <QCoreApplication>
#include <qcustomplot.h>

namespace records {

namespace {

// Room above a full bar for its label.
constexpr double kTop = 118;

} // namespace

YieldChart::YieldChart(QCustomPlot& plot) : m_plot(plot)
{
    m_plot.xAxis->setLabel(QCoreApplication::translate("records", "日期"));
    m_plot.yAxis->setLabel(QCoreApplication::translate("records", "直通率 (%)"));
    m_plot.yAxis->setRange(0, kTop);
    auto* bars = new QCPBars(m_plot.xAxis, m_plot.yAxis);
    bars->setName(QCoreApplication::translate("records", "直通率"));
    bars->setWidth(kDaySeconds * 0.7);
    bars->setBrush(QColor(70, 130, 180));
    bars->setPen(Qt::NoPen);
}

void YieldChart::show(const QList<kv3::DayYield>& days)
{
    auto* bars = static_cast<QCPBars*>(m_plot.plottable(0));
    m_plot.clearItems();
    QVector<double> keys, values;
    for (const kv3::DayYield& day : days) {
        keys.append(dayKey(day.day));
        values.append(day.yield() * 100.0);
        label(day);
    }
    bars->setData(keys, values, true);

    // Days without units have a tick too (they show no bar).
    setDayTicks(*m_plot.xAxis, days.isEmpty() ? QDate::currentDate().addDays(-6) : days.first().day,
                days.isEmpty() ? QDate::currentDate() : days.last().day);
    m_plot.replot();
}

// The day's "passed/units" above its bar; a day on which no unit passed its first run
// has no bar to see, so its label says 0 % in the failure colour.
void YieldChart::label(const kv3::DayYield& day)
{
    auto* text = new QCPItemText(&m_plot);
    text->setClipToAxisRect(true);
    text->position->setCoords(dayKey(day.day), day.yield() * 100.0);
    text->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    text->setPadding(QMargins(0, 0, 0, 3));
    const QString count = QStringLiteral("%1/%2").arg(day.passedFirstTime).arg(day.units);
    if (day.passedFirstTime == 0) {
        text->setText(QStringLiteral("0 %\n") + count);
        text->setColor(QColor(200, 40, 40));
    } else {
        text->setText(count);
    }
}

} // namespace records
