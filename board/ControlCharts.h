// SPDX-License-Identifier: GPL-3.0-or-later
// A station's control charts as the board shows them, and the early warnings they give:
// records/' charts (drawChart) of each charted reading over the station's production
// runs of its last kChartDays calendar days, against the baseline kept in the board's
// settings (control/...) or, where none is kept there, the default one computed afresh
// and never kept: the board writes nothing, not even its settings. A warning is a
// signal still open (it rests on the station's newest run of that reading).
#pragma once

#include "BoardTexts.h"
#include "records/ProcessControl.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <optional>

class QSettings;

namespace kv3 {
class LineConnection;
}

namespace board {

inline constexpr int kChartDays = 7;

// The station's calendar day now, by the UTC offset of its newest production run; none
// when it has none.
kv3::StoreResult<std::optional<QDate>> stationToday(kv3::RecordSource& source, const QString& station);

// The charts of the station's readings that have two runs or more in the days up to
// today, in the catalog's order.
kv3::StoreResult<QList<kv3::ReadingChart>> stationCharts(kv3::RecordSource& source, const QString& station,
                                                         const QDate& today, QSettings& settings);

// The charts of the station now (none without production runs).
kv3::StoreResult<QList<kv3::ReadingChart>> currentCharts(kv3::RecordSource& source, const QString& station,
                                                         QSettings& settings);

// Each open signal of the charts, for a tile that pages of either language show:
// {"step", "reading" (its key), "rule" (its name), "direction", "readingShown" and
// "ruleShown" (each {"zh-CN": ..., "en": ...})}.
QJsonArray openWarnings(const QList<kv3::ReadingChart>& charts);

// The open warnings of the stations' tiles, each station's read once and again only
// after a run of it arrived (or the session was lost), so that a page that connects
// costs the charts nothing.
class StationWarnings
{
public:
    // The tile of a station (LineState) with its open warnings as "warnings", none where
    // none is open.
    kv3::StoreStatus mark(kv3::LineConnection& connection, QJsonObject& tile);
    void forget(const QString& station) { m_known.remove(station); }
    void forgetAll() { m_known.clear(); }

private:
    QHash<QString, QJsonArray> m_known;
};

// A chart for the station page: {"step", "reading", "unit", "shown", "centre", "upper",
// "lower", "baselineRuns", "provisional", "points": [{"value", "serial", "run"}],
// "signals": [{"rule", "shown", "direction", "first", "last", "open"}], "profileLimit"
// where the board's settings name a profile that limits the reading}.
QJsonObject chartJson(const kv3::ReadingChart& chart, Language language);

} // namespace board
