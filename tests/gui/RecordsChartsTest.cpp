// The records window's charts as drawn: the ticks and labels an axis lays out after a
// replot, the bars and their labels, on the offscreen platform.
#include "recordsview/ParetoChart.h"
#include "recordsview/YieldChart.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace kv3;

namespace {

QDate dec(int day)
{
    return QDate(2026, 12, day);
}

QDate dayOf(double key)
{
    return QDateTime::fromSecsSinceEpoch(qint64(key), Qt::UTC).date();
}

struct Drawn
{
    QStringList tickLabels;
    QList<QDate> tickDays;
    QList<QDate> barDays;
    QList<double> barKeys;
    QList<double> tickKeys;
    QStringList barLabels;
};

Drawn drawYield(const QList<DayYield>& days)
{
    QCustomPlot plot;
    plot.resize(900, 400);
    records::YieldChart chart(plot);
    chart.show(days);
    plot.replot();
    Drawn drawn;
    for (double key : plot.xAxis->tickVector()) {
        drawn.tickKeys += key;
        drawn.tickDays += dayOf(key);
    }
    drawn.tickLabels = plot.xAxis->tickVectorLabels().toList();
    auto* bars = static_cast<QCPBars*>(plot.plottable(0));
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it) {
        drawn.barKeys += it->key;
        drawn.barDays += dayOf(it->key);
    }
    for (int i = 0; i < plot.itemCount(); ++i) {
        if (auto* text = qobject_cast<QCPItemText*>(plot.item(i)))
            drawn.barLabels +=
                QStringLiteral("%1 %2").arg(dayOf(text->position->key()).toString(u"MM-dd"), text->text());
    }
    return drawn;
}

} // namespace

TEST(YieldChart, ADayWithoutAPassIsAVisibleZeroAndADayWithoutUnitsIsNone)
{
    // 14th: 1 of 2, 15th: 1 of 3, 16th: no units, 17th: none of 2 passed.
    const Drawn drawn = drawYield({{dec(14), 2, 1}, {dec(15), 3, 1}, {dec(17), 2, 0}});
    EXPECT_EQ(drawn.tickLabels, QStringList({"12-14", "12-15", "12-16", "12-17"}));
    EXPECT_EQ(drawn.barDays, QList<QDate>({dec(14), dec(15), dec(17)}));
    EXPECT_EQ(drawn.barLabels, QStringList({"12-14 1/2", "12-15 1/3", "12-17 0 %\n0/2"}));
    // Each bar stands on its own date's tick.
    for (double key : drawn.barKeys)
        EXPECT_TRUE(drawn.tickKeys.contains(key)) << dayOf(key).toString().toStdString();
}

TEST(YieldChart, OneDayIsLabelledOnceAndManyDaysAWeekATick)
{
    EXPECT_EQ(drawYield({{dec(21), 4, 3}}).tickLabels, QStringList({"12-21"}));

    QList<DayYield> days;
    for (QDate day = QDate(2026, 10, 1); day <= dec(31); day = day.addDays(1))
        days += DayYield{day, 5, 4};
    const Drawn drawn = drawYield(days);
    ASSERT_GE(drawn.tickDays.size(), 2);
    EXPECT_LE(drawn.tickDays.size(), 14);
    for (qsizetype i = 1; i < drawn.tickDays.size(); ++i)
        EXPECT_EQ(drawn.tickDays[i - 1].daysTo(drawn.tickDays[i]), 7);
    EXPECT_EQ(drawn.barLabels.size(), days.size());
}

TEST(ParetoChart, CountTicksAreWholeNumbers)
{
    for (int most : {1, 2, 3, 7, 40}) {
        SCOPED_TRACE(most);
        QCustomPlot plot;
        plot.resize(600, 400);
        records::ParetoChart chart(plot);
        chart.show(
            {{QStringLiteral("card"), {}, most}, {QStringLiteral("rfid"), QStringLiteral("reply_ms"), 1}});
        plot.replot();
        const QVector<double> ticks = plot.yAxis->tickVector();
        ASSERT_FALSE(ticks.isEmpty());
        for (double tick : ticks)
            EXPECT_EQ(tick, std::round(tick));
    }
}
