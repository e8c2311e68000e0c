// SPDX-License-Identifier: GPL-3.0-or-later
// A test profile: what the station's test card, key and stripe card hold, and the
// longest each reader may take to answer. What a profile leaves out is not checked.
// Profiles are kept in a JSON file of their own (docs/profiles.md), one object per
// profile under its name; a station has one in force, chosen by name.
// Errors: reading never throws; a profile that cannot be read or names a value no
// reading can have comes back as a ProfileProblem, before anything is sent.
#pragma once

#include "RecordedText.h"

#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <optional>
#include <variant>

namespace kv3 {

// The settings that choose the profile in force: its name, and the file that holds it
// (a relative path is taken from the settings file's folder; from the program's where
// the settings are not a file of their own: the registry, kv3-bench.ini beside the
// program).
inline const QString kProfileKey = QStringLiteral("station/profile");
inline const QString kProfileFileKey = QStringLiteral("station/profile_file");

// A profile's value of one reading of one test: as the catalog's reading limits it
// (TestCatalog.h: a text exactly, hex digits a reading begins with, upper case, a
// number of ms at most), or a regular expression the whole reading must match.
struct ProfileValue
{
    QString step; // the test's step ("card")
    QString key;  // the reading's key ("track2", "reply_ms")
    QString text;
    bool pattern = false;

    bool operator==(const ProfileValue&) const = default;
};

struct TestProfile
{
    QString name; // empty: no profile in force, nothing is checked
    // What it limits, in the catalog's order; a reading at most once.
    QList<ProfileValue> values;

    bool inForce() const { return !name.isEmpty(); }
    // Its value of the step's reading (by key); none where it leaves it unchecked.
    const ProfileValue* value(QStringView step, QStringView key) const;
    // Limits the step's reading (by key) by text (a pattern, or not), in place of any
    // value it had.
    void set(const QString& step, const QString& key, const QString& text, bool pattern = false);
    bool operator==(const TestProfile&) const = default;
};
// The largest profile file read, in bytes: a line's profiles take a few kilobytes.
inline constexpr qint64 kLargestProfileFile = 1024 * 1024;

// Why a profile was refused.
using ProfileProblem = RecordedText;
using ProfileRead = std::variant<TestProfile, ProfileProblem>;

// The profile called name in a profile file's text (file names the file in messages).
ProfileRead profileFromJson(const QByteArray& json, const QString& name, const QString& file);
// The profile called name in the file at path.
ProfileRead readProfile(const QString& path, const QString& name);
// The profile the settings put in force (station/profile, or name when given, from
// station/profile_file): no name, no profile (an empty TestProfile).
ProfileRead profileInForce(const QSettings& settings, const std::optional<QString>& name = std::nullopt);

// What the reader's character set cannot hold of a track's text: the first such
// character, or nothing. Track 1 (index 0) holds blank to '_' (0x20..0x5F); tracks 2
// and 3 hold '0' to '?' (0x30..0x3F).
std::optional<QChar> outsideTrackCharacters(int track, const QString& text);

} // namespace kv3
