// SPDX-License-Identifier: GPL-3.0-or-later
// A QCustomPlot axis of the stations' calendar days, shared by the charts over days.
#pragma once

#include <QDate>

class QCPAxis;

namespace records {

constexpr double kDaySeconds = 24 * 3600;

// A day's point, bar and tick sit on its noon (UTC, as the dates are the stations' own
// calendar days), so that it stands centred over its date.
double dayKey(const QDate& day);

// A tick for every day from first to last (a week a tick over more than a month: a
// label a day would overlap), days without data too, and the range a day wider.
void setDayTicks(QCPAxis& axis, const QDate& first, const QDate& last);

} // namespace records
