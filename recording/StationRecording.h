// SPDX-License-Identifier: GPL-3.0-or-later
// A station's recording, set up once for the window (RunRecording) and the station
// runner alike: who runs the tests and where (RunIdentity, from the record settings),
// whether a record can take them, the profile in force or why it was refused, and where
// the runs go: the record writer's thread, or nowhere when records are not kept; and,
// with a line's server set, the heartbeat that tells the server when the station tests
// and that it is alive (StationHeartbeat), the window's and the runner's alike.
#pragma once

#include "HeartbeatSink.h"
#include "RunRecorder.h"
#include "line/StationHeartbeat.h"
#include "records/RecordSettings.h"
#include "records/RecordSink.h"
#include "records/RecordWriter.h"
#include "records/TestProfile.h"

#include <memory>
#include <optional>

namespace kv3 {

class StationRecording
{
public:
    // Who is settings' operator at settings' station, running this version in mode; the
    // serial is each run's own. With keepRecords the runs go to settings' database once
    // open() is called, unless the operator's or the station's name cannot be recorded
    // (identityProblem); without it they go nowhere and the names are not checked.
    StationRecording(const RecordSettings& settings, RunMode mode, bool keepRecords);
    StationRecording(const StationRecording&) = delete;
    StationRecording& operator=(const StationRecording&) = delete;

    // Without a serial, a terminal or a profile: each run sets its serial, the runner
    // its terminal; the profile comes with setProfile.
    const RunIdentity& identity() const { return m_identity; }
    void setTerminal(const Terminal* terminal) { m_identity.terminal = terminal; }

    // Why the operator's or the station's name cannot go into a record (English, as the
    // record settings give it); empty when they can, or when records are not kept.
    const QString& identityProblem() const { return m_identityProblem; }

    // Takes the profile read, or keeps why it was refused; then no profile is in force.
    void setProfile(const ProfileRead& profile);
    const std::optional<ProfileProblem>& profileProblem() const { return m_profileProblem; }

    // Whether the station's heartbeat goes from here, or from the program that started
    // this one (the shift of a station's fixtures: one heartbeat for all of them).
    enum class Heartbeat
    {
        Send,
        None
    };
    // Opens the writer, on a thread of its own, when the runs are to be kept, and starts
    // the heartbeat when a line's server is set; a store's fault shows when the first run
    // is written. Separate from the set-up, so that a program that refuses to run leaves
    // no database behind and tells the server nothing.
    void open(Heartbeat heartbeat = Heartbeat::Send);

    // Where the runs go (through the heartbeat, when it beats); the writer is null when
    // they go nowhere.
    RecordSink& sink();
    RecordWriter* writer() const { return m_writer.get(); }
    // Null without a line's server, or before open().
    StationHeartbeat* heartbeat() const { return m_heartbeat.get(); }

private:
    RunIdentity m_identity;
    QString m_databasePath;
    RecordSettings m_settings; // for the heartbeat
    bool m_keep = false;       // the runs are kept: asked for, and who can be recorded
    QString m_identityProblem;
    std::optional<ProfileProblem> m_profileProblem;
    std::unique_ptr<RecordWriter> m_writer; // opened at once, on a thread of its own
    NoRecordSink m_noRecords;
    std::unique_ptr<StationHeartbeat> m_heartbeat; // before the sink that tells it
    std::unique_ptr<HeartbeatSink> m_beatingSink;
};

} // namespace kv3
