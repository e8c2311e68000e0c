// SPDX-License-Identifier: GPL-3.0-or-later
// A station's page: its last runs (demo runs among them, marked by their mode), the
// failing measurements of its today as a Pareto (production runs only) and the control
// charts of its readings with their signals (ControlCharts). The station's name reaches
// the queries only as a bound value.
#pragma once

#include "BoardTexts.h"
#include "records/StoreError.h"

#include <QJsonObject>

class QSettings;

namespace kv3 {
class LineConnection;
}

namespace board {

// The most runs a station's page lists.
inline constexpr int kStationPageRuns = 50;

// {"station", "today" (its calendar day, absent without production runs), "runs":
// [shownRunJson of each, without steps, newest first], "pareto": [{"step", "measurement",
// "stepShown", "measurementShown", "failures"}], "charts": [chartJson of each], "chartDays": the days
// they cover}.
kv3::StoreResult<QJsonObject> stationPage(kv3::LineConnection& connection, const QString& station,
                                          Language language, QSettings& settings);

} // namespace board
