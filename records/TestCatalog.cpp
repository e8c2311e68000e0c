// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestCatalog.h"

#include <QCoreApplication>

namespace kv3 {

namespace {

constexpr const char* kCaptionContext = "kv3::Verdict";

// Measurements: some share a step's name ("card", the RFID card's bytes), so their
// shown names have a context of their own.
const QList<Reading>& readings()
{
    static const QList<Reading> all{
        {reading::kCard, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "card"), LimitKind::Exactly},
        {reading::kNumber, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "number"), LimitKind::Exactly},
        {reading::kTrack1, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "track1"), LimitKind::OrPattern},
        {reading::kTrack2, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "track2"), LimitKind::OrPattern},
        {reading::kTrack3, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "track3"), LimitKind::OrPattern},
        {reading::kKey, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "key"), LimitKind::HexPrefix},
        {reading::kRequests, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "requests")},
        {reading::kReplies, {}, QT_TRANSLATE_NOOP("RecordedMeasurement", "replies")},
        {reading::kReply, QStringLiteral("ms"), QT_TRANSLATE_NOOP("RecordedMeasurement", "reply"),
         LimitKind::AtMost},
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

const QList<TestEntry>& tests()
{
    static const QList<TestEntry> all{
        {step::kRfid,
         QT_TRANSLATE_NOOP("RecordedText", "rfid"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "RFID"),
         {step::kRfid},
         {{reading::kCard, QT_TRANSLATE_NOOP("kv3::Verdict", "RFID卡号")},
          {reading::kNumber, QT_TRANSLATE_NOOP("kv3::Verdict", "RFID卡号")},
          {reading::kRequests},
          {reading::kReplies},
          {kReplyKey, QT_TRANSLATE_NOOP("kv3::Verdict", "RFID应答时间")}},
         QStringLiteral("rfid")},
        {step::kCard,
         QT_TRANSLATE_NOOP("RecordedText", "card"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "磁卡"),
         {step::kCard},
         {{reading::kTrack1, QT_TRANSLATE_NOOP("kv3::Verdict", "磁轨1")},
          {reading::kTrack2, QT_TRANSLATE_NOOP("kv3::Verdict", "磁轨2")},
          {reading::kTrack3, QT_TRANSLATE_NOOP("kv3::Verdict", "磁轨3")},
          {reading::kReplies},
          {kReplyKey, QT_TRANSLATE_NOOP("kv3::Verdict", "磁卡应答时间")}},
         QStringLiteral("stripe")},
        {step::kIbutton,
         QT_TRANSLATE_NOOP("RecordedText", "ibutton"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "Ibutton"),
         {step::kIbutton},
         {{reading::kKey, QT_TRANSLATE_NOOP("kv3::Verdict", "IButton钥匙")},
          {reading::kReplies},
          {kReplyKey, QT_TRANSLATE_NOOP("kv3::Verdict", "IButton应答时间")}},
         QStringLiteral("ibutton")},
        {step::kDisplay,
         QT_TRANSLATE_NOOP("RecordedText", "display"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "客显"),
         {step::kDisplay},
         {{reading::kText}},
         {}},
        {step::kDrawer,
         QT_TRANSLATE_NOOP("RecordedText", "drawer"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "钱箱"),
         {step::kDrawer},
         {{reading::kDrawer}},
         {}},
        // The cut and the picture are the print page's tests, named alike.
        {step::kCut,
         QT_TRANSLATE_NOOP("RecordedText", "cut"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "打印"),
         {step::kCut},
         {{reading::kCut}},
         {}},
        {step::kPicture,
         QT_TRANSLATE_NOOP("RecordedText", "picture"),
         QT_TRANSLATE_NOOP("kv3::Verdict", "打印"),
         {step::kPicture},
         {{reading::kPicture}, {reading::kCut}},
         {}},
        {kAutoTest,
         QT_TRANSLATE_NOOP("RecordedText", "auto"),
         nullptr,
         {step::kRfid, step::kIbutton, step::kCard, step::kDrawer},
         {},
         {}},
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
