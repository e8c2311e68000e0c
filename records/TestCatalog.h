// SPDX-License-Identifier: GPL-3.0-or-later
// The catalog of tests and readings: each test's name (the record's key), its shown
// name, the steps it is made of, the caption a failing verdict names it by, and the
// readings its step records, each with its key, unit, shown name, caption and the way a
// test profile may limit it. The store, the exports, the recorder, the windows and the
// runner read their names from here; nothing else spells a test or a reading.
// Errors: a lookup of a name the catalog does not hold gives nullptr (or the name as it
// stands, for the shown texts); nothing throws.
#pragma once

#include "Record.h"
#include "RecordedText.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv3 {

// The tests' names, as records keep them. A single test has one step named after it;
// the automatic test's steps are autoSteps(), in order.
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

// The readings' names, as a measurement is named (its key adds its unit: "reply_ms").
namespace reading {
inline const QString kCard = QStringLiteral("card"); // the RFID card's four number bytes
inline const QString kNumber = QStringLiteral("number");
inline const QString kTrack1 = QStringLiteral("track1");
inline const QString kTrack2 = QStringLiteral("track2");
inline const QString kTrack3 = QStringLiteral("track3");
inline const QString kKey = QStringLiteral("key");
inline const QString kRequests = QStringLiteral("requests");
inline const QString kReplies = QStringLiteral("replies");
inline const QString kReply = QStringLiteral("reply"); // in ms
inline const QString kDrawer = QStringLiteral("drawer");
inline const QString kCut = QStringLiteral("cut");
inline const QString kPicture = QStringLiteral("picture");
inline const QString kText = QStringLiteral("text");
inline const QString kTerminalPort = QStringLiteral("terminal_port");
inline const QString kTerminalSerial = QStringLiteral("terminal_serial");
// Where a terminal has neither port path nor serial number: its node.
inline const QString kTerminalNode = QStringLiteral("terminal_node");
// The track's reading, track 0..2.
const QString& track(int track);
} // namespace reading

// How a test profile may limit a reading.
enum class LimitKind
{
    None,      // it may not
    Exactly,   // the reading is exactly the profile's text
    OrPattern, // exactly the text, or matching a pattern as a whole
    HexPrefix, // the reading's hex digits begin with the profile's
    AtMost,    // a number no greater than the profile's
};

// The form a profile's value of a reading must have, and why one is refused: templates
// in the "RecordedText" context, "%1" the profile's name and "%2" the value as written.
struct ProfileRule
{
    enum Form
    {
        None,
        Hex,          // hex digits of whole bytes, kept upper case: exactly bytes, or 1 to kLongestHexBytes
        Whole32,      // a whole number from -2147483648 to 2147483647
        TrackText,    // a text the track's characters can hold (TrackLimit.h), or a pattern
        Milliseconds, // a whole number of milliseconds, 1 or more
    } form = None;
    int bytes = 0;
    int track = 0;                 // TrackText: the track, 1 to 3
    const char* invalid = nullptr; // not of the form
    const char* empty = nullptr;   // Hex of no bytes: every reading would begin with it
    const char* tooLong = nullptr; // Hex longer than any reading ("%3" the bytes)
};

// The longest reply of a reader, in bytes: a hex prefix longer than it can never match.
inline constexpr int kLongestHexBytes = 64;

struct Reading
{
    QString name;
    QString unit;      // "ms", or empty
    const char* shown; // its shown name, in the "RecordedMeasurement" context
    LimitKind limit = LimitKind::None;
    // How a step of a terminal reading notes which terminal it opened (the runner's
    // and the window's records alike), rather than what the test read.
    bool terminal = false;
    ProfileRule rule = {};

    // As a measurement with this name and unit is keyed where it stands alone (a JSON
    // key, a CSV column, a JUnit property): "reply_ms".
    QString key() const;
    // The keys a test profile's group limits it by: its key, and for a pattern also
    // "track1_pattern"; none where a profile may not limit it.
    QStringList profileKeys() const;
};

// Why a reading failed its limit: a template in the "RecordedText" context and the
// order of its values.
struct LimitReason
{
    const char* source = nullptr;
    bool valueFirst = true; // the limit's value, then the reading; else the reading first
    QString lead = {};      // a value before both (the track's number), or none

    RecordedText of(const QString& read, const QString& value) const;
};

// A reading of one test's step, with the caption a failing verdict names it by
// (in the "kv3::Verdict" context), and where a profile may limit it, the reasons of its
// limit (of a pattern, for a text that may be given as one) and the reading a profile
// may give instead of it (never both).
struct StepReading
{
    QString key;
    const char* caption = nullptr; // none: the verdict names the step
    LimitReason reason = {};
    LimitReason patternReason = {};
    QString instead = {};
};

struct TestEntry
{
    QString name;
    const char* shown;           // its shown name, in the "RecordedText" context
    const char* caption;         // how a failing verdict names its step ("kv3::Verdict")
    QStringList steps;           // the steps it is made of, in order
    QList<StepReading> readings; // what its step reads, in the step's order
    QString profileGroup;        // its group in a test profile ("stripe"); empty: none
    const char* about = nullptr; // what it tests, as the window's --help says ("magnetic card")
};

// Every test, single tests first and the automatic test last.
const QList<TestEntry>& testCatalog();
// The test called name; nullptr when there is none.
const TestEntry* findTest(QStringView name);
// The steps a test is made of (a name the catalog does not hold: one step of that name).
QStringList stepsOf(const QString& test);
// The automatic test's steps, in order.
const QStringList& autoSteps();

// Every reading, each key once, in the exports' column order: the tests' readings,
// then those that say which terminal a step opened.
const QList<Reading>& readingCatalog();
// The reading with this key ("reply_ms"), or with this measurement's name ("reply");
// nullptr when there is none.
const Reading* findReading(QStringView keyOrName);
// The reading called name of a step called step; nullptr when the step gives none.
const StepReading* findStepReading(QStringView step, QStringView key);

// A reading as a measurement, unjudged: a text, or a number in the reading's unit.
Measurement textReading(const QString& name, const QString& value);
Measurement numberReading(const QString& name, double value);

// How a measurement is named where it stands alone: its name, with its unit after an
// underscore ("reply_ms").
QString measurementKey(const Measurement& measurement);
// Every key a recorded step gives, in a fixed order (the CSV export's columns).
QStringList knownMeasurementKeys();
// The keys of the readings a test profile may check.
QStringList checkableMeasurementKeys();
// The keys a test profile's group of this test may hold: its readings' profile keys.
QStringList profileKeysOf(const TestEntry& test);

// Why the reading (by key) of the step failed a limit of that value (a pattern, or not);
// an empty text for a reading no profile limits.
RecordedText limitReasonOf(QStringView step, QStringView key, const QString& read, const QString& value,
                           bool pattern = false);
// Every reason template of the tests' limits, each once, in the catalog's order.
QList<const char*> limitReasonTemplates();

// A failing verdict's caption of the step, and of the step's reading (the step's own
// where the reading has none), translated; empty for a name the catalog does not hold.
QString stepCaption(QStringView step);
QString readingCaption(QStringView step, QStringView key);

} // namespace kv3
