// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestProfile.h"

#include "HiddenCharacters.h"
#include "JsonDuplicateKeys.h"
#include "TestCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kv3 {

namespace {

// Why a profile is refused, written once each (shown translated by the window).
const char* const kFileUnreadable =
    QT_TRANSLATE_NOOP("RecordedText", "the profile file %1 cannot be read: %2");
const char* const kFileNotProfiles =
    QT_TRANSLATE_NOOP("RecordedText", "the profile file %1 is not a JSON object of profiles: %2");
const char* const kNoSuchProfile = QT_TRANSLATE_NOOP("RecordedText", "the profile file %1 has no profile %2");
const char* const kNoFile = QT_TRANSLATE_NOOP(
    "RecordedText", "profile %1 is chosen, but no profile file is set (station/profile_file)");
const char* const kNotObject = QT_TRANSLATE_NOOP("RecordedText", "profile %1: %2 is not a JSON object");
const char* const kUnknown =
    QT_TRANSLATE_NOOP("RecordedText", "profile %1: %2 is not a setting of a profile");
const char* const kNotText = QT_TRANSLATE_NOOP("RecordedText", "profile %1: %2 is not a text");
const char* const kBoth = QT_TRANSLATE_NOOP("RecordedText", "profile %1: %2 and %3 both name one reading");
const char* const kTrackText = QT_TRANSLATE_NOOP(
    "RecordedText", "profile %1: the text of track %2 holds '%3', which track %2 cannot hold");
const char* const kPattern =
    QT_TRANSLATE_NOOP("RecordedText", "profile %1: the pattern of track %2 is not a regular expression: %3");
const char* const kReply =
    QT_TRANSLATE_NOOP("RecordedText", "profile %1: %2 is not a whole number of milliseconds, 1 or more");
const char* const kTwice = QT_TRANSLATE_NOOP("RecordedText", "profile %1: %2 is given twice");
const char* const kProfileTwice =
    QT_TRANSLATE_NOOP("RecordedText", "the profile file %1 holds the profile %2 twice");
const char* const kInvisibleName = QT_TRANSLATE_NOOP(
    "RecordedText",
    "the profile file %1 names a profile %2, which holds an invisible or control character (%3)");
const char* const kTooLarge = QT_TRANSLATE_NOOP(
    "RecordedText", "the profile file %1 is larger than %2 bytes, too large for a profile file");

bool isHex(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    });
}

QString shownValue(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// The settings a profile holds: its description, and each reader's group.
QStringList profileSettings()
{
    QStringList keys{QStringLiteral("description")};
    for (const TestEntry& test : testCatalog()) {
        if (!test.profileGroup.isEmpty())
            keys += test.profileGroup;
    }
    return keys;
}

// Reads one profile's object; the first problem found ends it.
class ProfileReader
{
public:
    explicit ProfileReader(const QString& name) { m_profile.name = name; }

    ProfileRead read(const QJsonObject& object)
    {
        if (!known(object, profileSettings(), {}))
            return *m_problem;
        if (object.contains(QStringLiteral("description")) &&
            !object.value(QStringLiteral("description")).isString()) {
            problem(kNotText, {QStringLiteral("description")});
            return *m_problem;
        }
        for (const TestEntry& test : testCatalog()) {
            if (!test.profileGroup.isEmpty() && !group(object, test))
                return *m_problem;
        }
        return m_profile;
    }

private:
    bool problem(const char* source, QStringList args)
    {
        args.prepend(m_profile.name);
        m_problem = ProfileProblem{source, args};
        return false;
    }

    bool known(const QJsonObject& object, const QStringList& keys, const QString& group)
    {
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!keys.contains(it.key()))
                return problem(kUnknown, {group.isEmpty() ? it.key() : group + u'.' + it.key()});
        }
        return true;
    }

    // A reader's group in the profile: absent (nothing to check) or an object of the
    // keys its test's readings are limited by, each of the form its reading's rule asks.
    bool group(const QJsonObject& profile, const TestEntry& test)
    {
        const QJsonValue value = profile.value(test.profileGroup);
        if (value.isUndefined())
            return true;
        if (!value.isObject())
            return problem(kNotObject, {test.profileGroup});
        const QJsonObject group = value.toObject();
        if (!known(group, profileKeysOf(test), test.profileGroup))
            return false;
        const QString prefix = test.profileGroup + u'.';
        for (const StepReading& stepReading : test.readings) {
            const Reading* reading = findReading(stepReading.key);
            if (!reading || reading->rule.form == ProfileRule::None)
                continue;
            const QString key = reading->key();
            if (!stepReading.instead.isEmpty() && group.contains(key) && group.contains(stepReading.instead))
                return problem(kBoth, {prefix + key, prefix + stepReading.instead});
            if (!checked(test.name, *reading, group, prefix))
                return false;
        }
        return true;
    }

    bool checked(const QString& step, const Reading& reading, const QJsonObject& group, const QString& prefix)
    {
        const ProfileRule& rule = reading.rule;
        const QString key = reading.key();
        const QJsonValue value = group.value(key);
        switch (rule.form) {
        case ProfileRule::None:
            return true;
        case ProfileRule::TrackText:
            return trackText(step, reading, group, prefix);
        case ProfileRule::Hex: {
            if (value.isUndefined())
                return true;
            const QString hex = value.toString();
            if (!value.isString() || !isHex(hex) ||
                (rule.bytes > 0 ? hex.size() != 2 * rule.bytes : hex.size() % 2 != 0))
                return problem(rule.invalid, {shownValue(value)});
            if (hex.isEmpty())
                return problem(rule.empty, {});
            if (hex.size() / 2 > kLongestHexBytes)
                return problem(rule.tooLong, {hex, QString::number(kLongestHexBytes)});
            m_profile.set(step, key, hex.toUpper());
            return true;
        }
        case ProfileRule::Whole32: {
            if (value.isUndefined())
                return true;
            const double n = value.toDouble(0.5);
            if (!value.isDouble() || n != std::floor(n) || n < std::numeric_limits<qint32>::min() ||
                n > std::numeric_limits<qint32>::max())
                return problem(rule.invalid, {shownValue(value)});
            m_profile.set(step, key, QString::number(qint32(n)));
            return true;
        }
        case ProfileRule::Milliseconds: {
            if (value.isUndefined())
                return true;
            const double ms = value.toDouble(-1);
            // 0 could never pass: no reply comes in no time.
            if (!value.isDouble() || ms < 1 || ms != std::floor(ms) || ms > 1e12)
                return problem(kReply, {prefix + key + u' ' + shownValue(value)});
            m_profile.set(step, key, QString::number(qint64(ms)));
            return true;
        }
        }
        return true;
    }

    bool text(const QJsonValue& value, const QString& name, std::optional<QString>& text)
    {
        if (value.isUndefined())
            return true;
        if (!value.isString())
            return problem(kNotText, {name});
        text = value.toString();
        return true;
    }

    // A track's text exactly, or its pattern; not both.
    bool trackText(const QString& step, const Reading& reading, const QJsonObject& group,
                   const QString& prefix)
    {
        const int track = reading.rule.track;
        // The exact text's key, then the pattern's.
        const QStringList keys = reading.profileKeys();
        const QString& exactKey = keys[0];
        const QString& patternKey = keys[1];
        std::optional<QString> exact, pattern;
        if (!text(group.value(exactKey), prefix + exactKey, exact) ||
            !text(group.value(patternKey), prefix + patternKey, pattern))
            return false;
        if (exact && pattern)
            return problem(kBoth, {prefix + exactKey, prefix + patternKey});
        if (exact) {
            if (const auto bad = outsideTrackCharacters(track - 1, *exact))
                return problem(kTrackText, {QString::number(track), QString(*bad)});
            m_profile.set(step, reading.key(), *exact);
        }
        if (pattern) {
            const QRegularExpression regex(*pattern);
            if (!regex.isValid())
                return problem(kPattern, {QString::number(track), regex.errorString()});
            m_profile.set(step, reading.key(), *pattern, true);
        }
        return true;
    }

    TestProfile m_profile;
    std::optional<ProfileProblem> m_problem;
};

} // namespace

const ProfileValue* TestProfile::value(QStringView step, QStringView key) const
{
    for (const ProfileValue& value : values) {
        if (value.step == step && value.key == key)
            return &value;
    }
    return nullptr;
}

void TestProfile::set(const QString& step, const QString& key, const QString& text, bool pattern)
{
    for (ProfileValue& value : values) {
        if (value.step == step && value.key == key) {
            value.text = text;
            value.pattern = pattern;
            return;
        }
    }
    values.append({step, key, text, pattern});
}

std::optional<QChar> outsideTrackCharacters(int track, const QString& text)
{
    const char16_t low = track == 0 ? 0x20 : 0x30;
    const char16_t high = track == 0 ? 0x5F : 0x3F;
    for (const QChar c : text) {
        if (c.unicode() < low || c.unicode() > high)
            return c;
    }
    return std::nullopt;
}

ProfileRead profileFromJson(const QByteArray& json, const QString& name, const QString& file)
{
    if (json.size() > kLargestProfileFile)
        return ProfileProblem{kTooLarge, {file, QString::number(kLargestProfileFile)}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return ProfileProblem{
            kFileNotProfiles,
            {file, QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset)}};
    if (!document.isObject())
        return ProfileProblem{kFileNotProfiles, {file, QStringLiteral("not an object")}};
    const QJsonObject profiles = document.object();
    // Two profiles shown alike are as bad as two of one name: whichever is chosen, the
    // line cannot tell which one checked its units.
    for (auto it = profiles.constBegin(); it != profiles.constEnd(); ++it) {
        if (const auto hidden = firstHiddenCharacter(it.key()))
            return ProfileProblem{kInvisibleName, {file, withHiddenShown(it.key()), codePointName(*hidden)}};
    }
    for (const QStringList& path : duplicateJsonKeys(json)) {
        if (path.size() == 1)
            return ProfileProblem{kProfileTwice, {file, path.front()}};
        if (path.front() == name)
            return ProfileProblem{kTwice, {name, path.mid(1).join(u'.')}};
    }
    if (!profiles.contains(name))
        return ProfileProblem{kNoSuchProfile, {file, name}};
    const QJsonValue profile = profiles.value(name);
    if (!profile.isObject())
        return ProfileProblem{kNotObject, {name, name}};
    return ProfileReader(name).read(profile.toObject());
}

ProfileRead readProfile(const QString& path, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ProfileProblem{kFileUnreadable, {QDir::toNativeSeparators(path), file.errorString()}};
    // Never more than one byte past the largest: a huge file (or a device that never
    // ends) is refused without being held in memory.
    const QByteArray json = file.read(kLargestProfileFile + 1);
    if (file.error() != QFileDevice::NoError)
        return ProfileProblem{kFileUnreadable, {QDir::toNativeSeparators(path), file.errorString()}};
    return profileFromJson(json, name, QDir::toNativeSeparators(path));
}

ProfileRead profileInForce(const QSettings& settings, const std::optional<QString>& name)
{
    const QString chosen = name.value_or(settings.value(kProfileKey).toString());
    if (chosen.isEmpty())
        return TestProfile{};
    const QString file = settings.value(kProfileFileKey).toString();
    if (file.isEmpty())
        return ProfileProblem{kNoFile, {chosen}};
    // Settings kept in a file: beside it. Settings that are no file (the registry), or
    // that came from kv3-bench.ini beside the program: the program's folder.
    const QFileInfo settingsFile(settings.fileName());
    const QDir base =
        settingsFile.isFile() ? settingsFile.dir() : QDir(QCoreApplication::applicationDirPath());
    return readProfile(base.absoluteFilePath(file), chosen);
}

} // namespace kv3
