// SPDX-License-Identifier: GPL-3.0-or-later
// What the procedures return, as steps of a test record. Whether a step passed is the
// result's own passed(): the pass rules stay in procedures/Results.h.
#pragma once

#include "Record.h"
#include "procedures/Results.h"

#include <QStringList>

namespace kv3 {

// The steps' names: a single test has one step named after it; the automatic test's
// steps are kAutoSteps, in order.
namespace step {
inline const QString kRfid = QStringLiteral("rfid");
inline const QString kIbutton = QStringLiteral("ibutton");
inline const QString kCard = QStringLiteral("card");
inline const QString kDrawer = QStringLiteral("drawer");
inline const QString kDisplay = QStringLiteral("display");
inline const QString kCut = QStringLiteral("cut");
inline const QString kPicture = QStringLiteral("picture");
} // namespace step
inline const QString kAutoTest = QStringLiteral("auto");
inline const QStringList kAutoSteps{step::kRfid, step::kIbutton, step::kCard, step::kDrawer};
// The steps a test is made of.
QStringList stepsOf(const QString& test);

// Why a result did not pass, in the station runner's words.
QString failureReason(const RfidResult& result);
QString failureReason(const CardResult& result);
QString failureReason(const IbuttonResult& result);

// A step with the result's outcome, reason and measurements; start and duration are
// the caller's to fill in.
TestStep rfidStep(const RfidResult& result);
TestStep cardStep(const CardResult& result);
TestStep ibuttonStep(const IbuttonResult& result);
TestStep drawerStep(int drawer);
TestStep cutStep(const QString& cut); // "full" or "half"
TestStep pictureStep(const QString& file);
TestStep displayStep(const QString& text);

// The time from a request to the reply that was credited, for a step that timed it.
Measurement replyTime(double ms);

// How a measurement is named where it stands alone (a JSON key, a CSV column, a JUnit
// property): its name, with its unit after an underscore ("reply_ms").
QString measurementKey(const Measurement& measurement);
// Every key the steps above give, in a fixed order (the CSV export's columns).
const QStringList& knownMeasurementKeys();

} // namespace kv3
