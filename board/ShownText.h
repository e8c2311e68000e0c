// SPDX-License-Identifier: GPL-3.0-or-later
// The records' own texts (test, step and reading names, reasons, run rules) as a page in
// a language shows them: on a Chinese page as the records window shows them (the
// installed translation, from the catalog and the recorded texts' templates), on an
// English page as the station recorded them.
#pragma once

#include "BoardTexts.h"
#include "records/Record.h"
#include "records/RunRules.h"

#include <QJsonObject>
#include <QString>

namespace board {

QString shownStep(const QString& recorded, Language language);
// A measurement by its key ("reply_ms") or name.
QString shownMeasurement(const QString& recorded, Language language);
QString shownReason(const QString& recorded, Language language);
QString shownRule(kv3::spc::RunRule rule, Language language);

// A run in its one JSON shape (runJsonObject), with the shown texts beside the recorded
// ones: "testShown" and "reasonShown", and in each step "nameShown", "reasonShown" and
// "measurementsShown" (each measurement's key with its shown "name" and its "unit").
QJsonObject shownRunJson(const kv3::TestRun& run, Language language);

} // namespace board
