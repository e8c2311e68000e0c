// SPDX-License-Identifier: GPL-3.0-or-later
// A station's recording as the window and the runner set it up: who and where from the
// settings, no database before open() and none at all for names a record cannot take,
// and a refused profile kept with its reason instead of the profile.
#include "recording/StationRecording.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv3;

namespace {

RecordSettings settingsIn(const QTemporaryDir& dir, const QString& operatorName, const QString& station)
{
    RecordSettings settings;
    settings.operatorName = operatorName;
    settings.station = station;
    settings.databasePath = dir.filePath(QStringLiteral("records.sqlite"));
    return settings;
}

TEST(StationRecording, KeepsRunsOnlyWhenAskedAndTheNamesCanBeRecorded)
{
    struct Case
    {
        const char* operatorName;
        const char* station;
        bool keep;
        const char* problem; // the start of identityProblem; empty: none
        bool written;
    };
    for (const Case& c :
         {Case{"li", "line-1", true, "", true}, Case{"li", "line-1", false, "", false},
          Case{"li\x01", "line-1", true, "The operator's name holds a control character", false},
          Case{"li", "", true, "The station's name is empty", false}, Case{"li\x01", "", false, "", false}}) {
        SCOPED_TRACE(testing::Message() << c.operatorName << " at " << c.station << " keep " << c.keep);
        const QTemporaryDir dir;
        const RecordSettings settings =
            settingsIn(dir, QString::fromUtf8(c.operatorName), QString::fromUtf8(c.station));
        StationRecording recording(settings, RunMode::Demo, c.keep);

        EXPECT_EQ(recording.identity().operatorName, settings.operatorName);
        EXPECT_EQ(recording.identity().station, settings.station);
        EXPECT_EQ(recording.identity().version, softwareVersion());
        EXPECT_EQ(recording.identity().mode, RunMode::Demo);
        EXPECT_TRUE(recording.identity().serial.isEmpty());
        if (*c.problem == '\0')
            EXPECT_TRUE(recording.identityProblem().isEmpty()) << recording.identityProblem().toStdString();
        else
            EXPECT_TRUE(recording.identityProblem().startsWith(QString::fromUtf8(c.problem)))
                << recording.identityProblem().toStdString();

        // Nothing is opened by the set-up itself: a program that refuses to run leaves no file.
        EXPECT_EQ(recording.writer(), nullptr);
        recording.open();
        EXPECT_EQ(recording.writer() != nullptr, c.written);
        EXPECT_EQ(&recording.sink() == recording.writer(), c.written);
        if (RecordWriter* writer = recording.writer()) {
            EXPECT_FALSE(writer->waitUntilWritten().has_value());
            EXPECT_EQ(writer->path(), settings.databasePath);
        }
    }
}

TEST(StationRecording, ARefusedProfileIsKeptWithItsReasonAndNoneIsInForce)
{
    const QTemporaryDir dir;
    StationRecording recording(settingsIn(dir, QStringLiteral("li"), QStringLiteral("line-1")),
                               RunMode::Production, true);
    EXPECT_FALSE(recording.profileProblem().has_value());

    recording.setProfile(profileFromJson(R"({"line-a": {"rfid": {"reply_ms": 300}}})",
                                         QStringLiteral("line-a"), QStringLiteral("p.json")));
    ASSERT_FALSE(recording.profileProblem().has_value());
    EXPECT_EQ(recording.identity().profile.name, QStringLiteral("line-a"));

    recording.setProfile(profileFromJson("[]", QStringLiteral("line-a"), QStringLiteral("p.json")));
    ASSERT_TRUE(recording.profileProblem().has_value());
    EXPECT_FALSE(recording.profileProblem()->english().isEmpty());
    EXPECT_TRUE(recording.identity().profile.name.isEmpty()); // the earlier profile is not kept

    recording.setProfile(TestProfile{});
    EXPECT_FALSE(recording.profileProblem().has_value());
}

} // namespace
