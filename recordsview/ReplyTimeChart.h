// SPDX-License-Identifier: GPL-3.0-or-later
// The readers' reply times over days on a QCustomPlot: per reader, its daily median as
// a solid line and its 95th percentile as a dashed one in the same colour, so that a
// reader that slows down shows before it fails its limit.
#pragma once

#include "records/RecordQueries.h"

class QCustomPlot;

namespace records {

class ReplyTimeChart
{
public:
    explicit ReplyTimeChart(QCustomPlot& plot);
    void show(const QList<kv3::ReplyTimes>& times);

    // The lines' names in the legend.
    static QString medianName(const QString& reader);
    static QString p95Name(const QString& reader);

private:
    QCustomPlot& m_plot;
};

} // namespace records
