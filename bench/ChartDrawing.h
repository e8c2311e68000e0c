// SPDX-License-Identifier: GPL-3.0-or-later
// One station's RFID reply-time chart and signals drawn as the records window draws it,
// five times, from whichever record source a benchmark filled (the file or the line's
// server): the chart and records benchmarks measure the same drawing.
#pragma once

#include "records/RecordSource.h"

#include <QString>
#include <variant>
#include <vector>

namespace bench {

struct ChartDrawings
{
    std::vector<double> ms; // each drawing's time
    qsizetype points = 0;   // the runs on the chart
    qsizetype signalCount = 0;
};

// The drawings of the chart of line-1-station-0, or why it could not be drawn.
std::variant<ChartDrawings, QString> drawStationChart(kv3::RecordSource& source);

} // namespace bench
