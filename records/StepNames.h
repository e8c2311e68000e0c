// The names a record's steps and measurements go by: the store, the exports, the
// window and the recorder all use these, so a step or a key is spelled in one place.
#pragma once

#include "Record.h"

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

// How a measurement is named where it stands alone (a JSON key, a CSV column, a JUnit
// property): its name, with its unit after an underscore ("reply_ms").
QString measurementKey(const Measurement& measurement);
// Every key a recorded step gives, in a fixed order (the CSV export's columns).
const QStringList& knownMeasurementKeys();
// The keys of the readings a test profile may check: the card's number, the tracks,
// the key and the reply time.
const QStringList& checkableMeasurementKeys();

} // namespace kv3
