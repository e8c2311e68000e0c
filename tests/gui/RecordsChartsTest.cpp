// SPDX-License-Identifier: GPL-3.0-or-later
// The records window's charts as drawn: the ticks and labels an axis lays out after a
// replot, the bars and their labels, on the offscreen platform.
#include "recordsview/ParetoChart.h"
#include "recordsview/ReplyTimeChart.h"
#include "recordsview/YieldChart.h"

#include <cmath>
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
    EXPECT_EQ(drawn.barLabels.size(), days.size()) << "a label each, of which those that fit show";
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

// A reader's reply times over days with a gap between: the line breaks over the days
// without replies (a point that is no number), and joins consecutive days.
TEST(ReplyTimeChart, DaysWithoutRepliesAreAGapInTheLine)
{
    QCustomPlot plot;
    plot.resize(900, 400);
    records::ReplyTimeChart chart(plot);
    chart.show({{QStringLiteral("rfid"), dec(1), 5, 20, 30},
                {QStringLiteral("rfid"), dec(2), 5, 21, 31},
                {QStringLiteral("rfid"), dec(9), 5, 40, 60},
                {QStringLiteral("ibutton"), dec(1), 5, 10, 12}});
    ASSERT_EQ(plot.graphCount(), 4);
    for (int g : {0, 1}) {
        SCOPED_TRACE(g);
        QStringList points;
        for (auto it = plot.graph(g)->data()->constBegin(); it != plot.graph(g)->data()->constEnd(); ++it)
            points += dayOf(it->key).toString(u"MM-dd") +
                      (std::isnan(it->value) ? QStringLiteral(" gap") : QString());
        EXPECT_EQ(points, QStringList({"12-01", "12-02", "12-03 gap", "12-09"}));
    }
    EXPECT_EQ(plot.graph(2)->data()->size(), 1);
}

// Over 117 days the labels of the bars would print over each other: those left are
// apart, a day on which none passed keeps its label first, and a short span keeps
// every label.
TEST(YieldChart, LabelsOverManyDaysAreThinnedSoThatNoneOverlaps)
{
    QCustomPlot plot;
    plot.resize(900, 400);
    records::YieldChart chart(plot);
    QList<DayYield> days;
    for (QDate day = QDate(2026, 9, 6); day <= dec(31); day = day.addDays(1))
        days += DayYield{day, 125, day == dec(20) ? 0 : 118};
    ASSERT_EQ(days.size(), 117);
    chart.show(days);
    QList<QRectF> shown;
    bool zeroShown = false;
    for (int i = 0; i < plot.itemCount(); ++i) {
        auto* text = qobject_cast<QCPItemText*>(plot.item(i));
        if (!text || !text->visible())
            continue;
        shown += QRectF(text->topLeft->pixelPosition(), text->bottomRight->pixelPosition());
        zeroShown = zeroShown || text->text().startsWith(QStringLiteral("0 %"));
    }
    EXPECT_GT(shown.size(), 5);
    EXPECT_LT(shown.size(), days.size());
    EXPECT_TRUE(zeroShown) << "the day none passed keeps its label";
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i].intersects(shown[j])) << i << " and " << j;
    }

    chart.show(days.mid(0, 7));
    int visible = 0;
    for (int i = 0; i < plot.itemCount(); ++i)
        visible += plot.item(i)->visible() ? 1 : 0;
    EXPECT_EQ(visible, 7);
}
