// SPDX-License-Identifier: GPL-3.0-or-later
#include "DayAxis.h"

#include <qcustomplot.h>

namespace records {

namespace {

// More days than these get a tick a week.
constexpr qint64 kDailyTicks = 31;

} // namespace

double dayKey(const QDate& day)
{
    return double(QDateTime(day, QTime(12, 0), Qt::UTC).toSecsSinceEpoch());
}

void setDayTicks(QCPAxis& axis, const QDate& first, const QDate& last)
{
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    const qint64 step = first.daysTo(last) + 1 > kDailyTicks ? 7 : 1;
    for (QDate day = first; day <= last; day = day.addDays(step))
        ticker->addTick(dayKey(day), day.toString(QStringLiteral("MM-dd")));
    axis.setTicker(ticker);
    axis.setRange(dayKey(first) - kDaySeconds, dayKey(last) + kDaySeconds);
}

} // namespace records
