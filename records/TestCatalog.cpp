// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestCatalog.h"

#include <QCoreApplication>

namespace kv3 {

namespace {

constexpr const char* kCaptionContext = "kv3::Verdict";

// Measurements: some share a step's name ("card", the RFID card's bytes), so their
// shown names have a context of their own.
ProfileRule trackRule(int track)
{
    ProfileRule rule{ProfileRule::TrackText};
    rule.track = track;
    return rule;
}

const QList<Reading>& readings()
{
    static const QList<Reading> all{
        {reading::kCard,
         {},
         QT_TRANSLATE_NOOP("RecordedMeasurement", "card"),
         LimitKind::Exactly,
         false,
         {ProfileRule::Hex, 4, 0,
          QT_TRANSLATE_NOOP("RecordedText", "profile %1: the RFID card %2 is not four bytes in hex")}},
        {reading::kNumber,
         {},
         QT_TRANSLATE_NOOP("RecordedMeasurement", "number"),
         LimitKind::Exactly,
         false,
         {ProfileRule::Whole32, 0, 0,
          QT_TRANSLATE_NOOP(
              "RecordedText",
              "profile %1: the RFID card number %2 is not a whole number from -2147483648 to 2147483647")}},
        {reading::kTrack1,
         {},
         QT_TRANSLATE_NOOP("RecordedMeasurement", "track1"),
         LimitKind::OrPattern,
         false,
         trackRule(1)},
        {reading::kTrack2,
         {},
         QT_TRANSLATE_NOOP("RecordedMeasurement", "track2"),
         LimitKind::OrPattern,
         false,
         trackRule(2)},
        {reading::kTrack3,
         {},
         QT_TRANSLATE_NOOP("RecordedMeasurement", "track3"),
         LimitKind::OrPattern,
         false,
         trackRule(3)},
        {reading::kKey,
         {},
         QT_TRANSLATE_NOOP("RecordedMeasurement", "key"),
         LimitKind::HexPrefix,
         false,
         {ProfileRule::Hex, 0, 0,
          QT_TRANSLATE_NOOP("RecordedText", "profile %1: the iButton key %2 is not whole bytes in hex"),
          QT_TRANSLATE_NOOP("RecordedText",
                            "profile %1: the iButton key is empty, so every key would begin with it"),
          QT_TRANSLATE_NOOP("RecordedText", "profile %1: the iButton key %2 is longer than the %3 bytes of a "
                                            "reply, so no key can match it")}},
        {reading::kRequests, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "requests")},
        {reading::kReplies, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "replies")},
        {reading::kReply,
         QStringLiteral("ms"),
         QT_TRANSLATE_NOOP("RecordedMeasurement", "reply"),
         LimitKind::AtMost,
         false,
         {ProfileRule::Milliseconds}},
        {reading::kDrawer, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "drawer")},
        {reading::kCut, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "cut")},
        {reading::kPicture, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "picture")},
        {reading::kText, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "text")},
        {reading::kTerminalPort,
         {},
         QT_TRANSLATE_NOOP("RecordedMeasurement", "terminal_port"),
         LimitKind::None,
         true},
        {reading::kTerminalSerial,
         {},
         QT_TRANSLATE_NOOP("RecordedMeasurement", "terminal_serial"),
         LimitKind::None,
         true},
        {reading::kTerminalNode,
         {},
         QT_TRANSLATE_NOOP("RecordedMeasurement", "terminal_node"),
         LimitKind::None,
         true},
    };
    return all;
}

const QString kReplyKey = QStringLiteral("reply_ms");

// A track's reasons: its text exactly, or its pattern.
LimitReason trackReason(int track)
{
    return {QT_TRANSLATE_NOOP("RecordedText", "track %1: expected '%2', read '%3'"), true,
            QString::number(track)};
}

LimitReason trackPatternReason(int track)
{
    return {QT_TRANSLATE_NOOP("RecordedText", "track %1: read '%2', which does not match '%3'"), false,
            QString::number(track)};
}

const QList<TestEntry>& tests()
{
    static const QList<TestEntry> all{
        {step::kRfid,
         QT_TRANSLATE_NOOP("RecordedText", "rfid"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "RFID"),
         {step::kRfid},
         {{reading::kCard,
           QT_TRANSLATE_NOOP("kv3::Verdict", "RFID卡号"),
           {QT_TRANSLATE_NOOP("RecordedText", "RFID card: expected %1, read %2")},
           {},
           reading::kNumber},
          {reading::kNumber,
           QT_TRANSLATE_NOOP("kv3::Verdict", "RFID卡号"),
           {QT_TRANSLATE_NOOP("RecordedText", "RFID card number: expected %1, read %2")}},
          {reading::kRequests},
          {reading::kReplies},
          {kReplyKey,
           QT_TRANSLATE_NOOP("kv3::Verdict", "RFID应答时间"),
           {QT_TRANSLATE_NOOP("RecordedText", "RFID reply after %1 ms, limit %2 ms"), false}}},
         QStringLiteral("rfid"),
         "RFID"},
        {step::kCard,
         QT_TRANSLATE_NOOP("RecordedText", "card"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "磁卡"),
         {step::kCard},
         {{reading::kTrack1, QT_TRANSLATE_NOOP("kv3::Verdict", "磁轨1"), trackReason(1),
           trackPatternReason(1)},
          {reading::kTrack2, QT_TRANSLATE_NOOP("kv3::Verdict", "磁轨2"), trackReason(2),
           trackPatternReason(2)},
          {reading::kTrack3, QT_TRANSLATE_NOOP("kv3::Verdict", "磁轨3"), trackReason(3),
           trackPatternReason(3)},
          {reading::kReplies},
          {kReplyKey,
           QT_TRANSLATE_NOOP("kv3::Verdict", "磁卡应答时间"),
           {QT_TRANSLATE_NOOP("RecordedText", "stripe reply after %1 ms, limit %2 ms"), false}}},
         QStringLiteral("stripe"),
         "magnetic card"},
        {step::kIbutton,
         QT_TRANSLATE_NOOP("RecordedText", "ibutton"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "Ibutton"),
         {step::kIbutton},
         {{reading::kKey,
           QT_TRANSLATE_NOOP("kv3::Verdict", "IButton钥匙"),
           {QT_TRANSLATE_NOOP("RecordedText", "iButton key: expected %1..., read %2")}},
          {reading::kReplies},
          {kReplyKey,
           QT_TRANSLATE_NOOP("kv3::Verdict", "IButton应答时间"),
           {QT_TRANSLATE_NOOP("RecordedText", "iButton reply after %1 ms, limit %2 ms"), false}}},
         QStringLiteral("ibutton"),
         "iButton"},
        {step::kDisplay,
         QT_TRANSLATE_NOOP("RecordedText", "display"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "客显"),
         {step::kDisplay},
         {{reading::kText}},
         {},
         "customer display"},
        {step::kDrawer,
         QT_TRANSLATE_NOOP("RecordedText", "drawer"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "钱箱"),
         {step::kDrawer},
         {{reading::kDrawer}},
         {},
         "cash drawer"},
        // The cut and the picture are the print page's tests, named alike.
        {step::kCut,
         QT_TRANSLATE_NOOP("RecordedText", "cut"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "打印"),
         {step::kCut},
         {{reading::kCut}},
         {},
         "receipt printer"},
        {step::kPicture,
         QT_TRANSLATE_NOOP("RecordedText", "picture"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "打印"),
         {step::kPicture},
         {{reading::kPicture}, {reading::kCut}},
         {},
         "receipt printer"},
        {kAutoTest,
         QT_TRANSLATE_NOOP("RecordedText", "auto"),
         nullptr,
         {step::kRfid, step::kIbutton, step::kCard, step::kDrawer},
         {},
         {},
         "the automatic sequence"},
    };
    return all;
}

} // namespace

const QString& reading::track(int track)
{
    static const QString* const tracks[] = {&kTrack1, &kTrack2, &kTrack3};
    return *tracks[track];
}

QString Reading::key() const
{
    return unit.isEmpty() ? name : name + u'_' + unit;
}

QStringList Reading::profileKeys() const
{
    switch (limit) {
    case LimitKind::None:
        return {};
    case LimitKind::OrPattern:
        return {key(), key() + QStringLiteral("_pattern")};
    case LimitKind::Exactly:
    case LimitKind::HexPrefix:
    case LimitKind::AtMost:
        break;
    }
    return {key()};
}

QStringList profileKeysOf(const TestEntry& test)
{
    QStringList keys;
    for (const StepReading& stepReading : test.readings) {
        if (const Reading* reading = findReading(stepReading.key))
            keys += reading->profileKeys();
    }
    return keys;
}

const QList<TestEntry>& testCatalog()
{
    return tests();
}

const TestEntry* findTest(QStringView name)
{
    for (const TestEntry& test : tests()) {
        if (test.name == name)
            return &test;
    }
    return nullptr;
}

QStringList stepsOf(const QString& test)
{
    const TestEntry* entry = findTest(test);
    return entry ? entry->steps : QStringList{test};
}

const QStringList& autoSteps()
{
    return findTest(kAutoTest)->steps;
}

const QList<Reading>& readingCatalog()
{
    return readings();
}

const Reading* findReading(QStringView keyOrName)
{
    for (const Reading& reading : readings()) {
        if (reading.key() == keyOrName)
            return &reading;
    }
    for (const Reading& reading : readings()) {
        if (reading.name == keyOrName)
            return &reading;
    }
    return nullptr;
}

const StepReading* findStepReading(QStringView step, QStringView key)
{
    const TestEntry* test = findTest(step);
    if (!test)
        return nullptr;
    for (const StepReading& reading : test->readings) {
        if (reading.key == key)
            return &reading;
    }
    return nullptr;
}

Measurement textReading(const QString& name, const QString& value)
{
    Measurement measurement;
    measurement.name = name;
    measurement.value = value;
    return measurement;
}

Measurement numberReading(const QString& name, double value)
{
    Measurement measurement = textReading(name, QString::number(value, 'g', 15));
    measurement.number = value;
    if (const Reading* reading = findReading(name))
        measurement.unit = reading->unit;
    return measurement;
}

QString measurementKey(const Measurement& measurement)
{
    return measurement.unit.isEmpty() ? measurement.name : measurement.name + u'_' + measurement.unit;
}

QStringList knownMeasurementKeys()
{
    QStringList keys;
    for (const Reading& reading : readings())
        keys += reading.key();
    return keys;
}

QStringList checkableMeasurementKeys()
{
    QStringList keys;
    for (const Reading& reading : readings()) {
        if (reading.limit != LimitKind::None)
            keys += reading.key();
    }
    return keys;
}

RecordedText LimitReason::of(const QString& read, const QString& value) const
{
    QStringList args = valueFirst ? QStringList{value, read} : QStringList{read, value};
    if (!lead.isEmpty())
        args.prepend(lead);
    return {source, args};
}

RecordedText limitReasonOf(QStringView step, QStringView key, const QString& read, const QString& value,
                           bool pattern)
{
    const StepReading* reading = findStepReading(step, key);
    if (!reading)
        return {};
    return (pattern ? reading->patternReason : reading->reason).of(read, value);
}

QList<const char*> limitReasonTemplates()
{
    QList<const char*> sources;
    for (const TestEntry& test : tests()) {
        for (const StepReading& reading : test.readings) {
            for (const char* source : {reading.reason.source, reading.patternReason.source}) {
                if (source && !sources.contains(source))
                    sources += source;
            }
        }
    }
    return sources;
}

QString stepCaption(QStringView step)
{
    const TestEntry* test = findTest(step);
    return test && test->caption ? QCoreApplication::translate(kCaptionContext, test->caption) : QString();
}

QString readingCaption(QStringView step, QStringView key)
{
    const StepReading* reading = findStepReading(step, key);
    if (reading && reading->caption)
        return QCoreApplication::translate(kCaptionContext, reading->caption);
    return stepCaption(step);
}

} // namespace kv3
