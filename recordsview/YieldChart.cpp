// SPDX-License-Identifier: GPL-3.0-or-later
#include "YieldChart.h"

#include "DayAxis.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <algorithm>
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
    QList<QCPItemText*> labels;
    for (const kv3::DayYield& day : days) {
        keys.append(dayKey(day.day));
        values.append(day.yield() * 100.0);
        labels.append(label(day));
    }
    bars->setData(keys, values, true);

    // Days without units have a tick too (they show no bar).
    setDayTicks(*m_plot.xAxis, days.isEmpty() ? QDate::currentDate().addDays(-6) : days.first().day,
                days.isEmpty() ? QDate::currentDate() : days.last().day);
    m_plot.replot(); // lays the axis out: the labels' room is known from here
    thin(days, labels);
    m_plot.replot();
}

// Over many days the labels are wider than a day's room and would print over each
// other: only those that fit beside the ones already kept stay, the days on which no
// unit passed first (whose label is all they show) before the others, each kind from
// the earliest day on.
void YieldChart::thin(const QList<kv3::DayYield>& days, const QList<QCPItemText*>& labels)
{
    constexpr double kGap = 4; // pixels between two labels
    struct Span
    {
        double left, right;
    };
    if (m_plot.axisRect()->width() <= 0)
        return; // not laid out: nothing to measure against
    const auto spanOf = [&](qsizetype i) {
        const QFontMetricsF metrics(labels[i]->font());
        double width = 0;
        for (const QString& line : labels[i]->text().split(u'\n'))
            width = std::max(width, metrics.horizontalAdvance(line));
        const double centre = m_plot.xAxis->coordToPixel(dayKey(days[i].day));
        return Span{centre - width / 2 - kGap / 2, centre + width / 2 + kGap / 2};
    };
    QList<Span> kept;
    for (const bool noneFirst : {true, false}) {
        for (qsizetype i = 0; i < days.size(); ++i) {
            if ((days[i].passedFirstTime == 0) != noneFirst)
                continue;
            const Span span = spanOf(i);
            const bool overlaps = std::any_of(kept.cbegin(), kept.cend(), [&](const Span& other) {
                return span.left < other.right && other.left < span.right;
            });
            labels[i]->setVisible(!overlaps);
            if (!overlaps)
                kept.append(span);
        }
    }
}

// The day's "passed/units" above its bar; a day on which no unit passed its first run
// has no bar to see, so its label says 0 % in the failure colour.
QCPItemText* YieldChart::label(const kv3::DayYield& day)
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
    return text;
}

} // namespace records
