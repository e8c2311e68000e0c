// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartDrawing.h"

#include "BenchSupport.h"
#include "records/ProcessControl.h"

#include <QSettings>
#include <QTemporaryDir>

namespace bench {

// Draws one fixed request five times against the same source and stops at the first failure, so a
// caller gets either all five times or a message.
std::variant<ChartDrawings, QString> drawStationChart(kv3::RecordSource& source)
{
    // As the records window draws it: the baseline not kept, so each drawing reckons it.
    QTemporaryDir dir;
    // A fresh file in a directory that goes on return, so no settings saved earlier reach the
    // drawing.
    QSettings settings(dir.filePath(QStringLiteral("station.ini")), QSettings::IniFormat);
    kv3::ChartRequest request;
    request.station = QStringLiteral("line-1-station-0");
    request.reading = kv3::chartedReadings().first();
    request.series.station = request.station;
    request.keep = false;
    ChartDrawings drawings;
    for (int i = 0; i < 5; ++i) {
        const auto begun = Clock::now();
        const auto drawn = kv3::drawChart(source, settings, request);
        if (!drawn)
            return drawn.error().message;
        // A drawing can succeed and still hold no chart; this must come before the dereferences
        // below.
        if (!drawn.value())
            return QStringLiteral("no chart");
        drawings.ms.push_back(ms(Clock::now() - begun));
        // Overwritten each round: the counts are the last drawing's.
        drawings.points = drawn.value()->points.size();
        drawings.signalCount = drawn.value()->signals_.size();
    }
    return drawings;
}

} // namespace bench
