// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationRecording.h"

namespace kv3 {

StationRecording::StationRecording(const RecordSettings& settings, RunMode mode, bool keepRecords)
    : m_identity{.serial = {},
                 .operatorName = settings.operatorName,
                 .station = settings.station,
                 .version = softwareVersion(),
                 .mode = mode,
                 .terminal = nullptr,
                 .profile = {}},
      m_settings(settings)
{
    if (!keepRecords)
        return;
    for (const QString& problem :
         {operatorProblem(settings.operatorName), stationProblem(settings.station)}) {
        if (!problem.isEmpty()) {
            m_identityProblem = problem;
            return;
        }
    }
    m_databasePath = settings.databasePath;
    m_keep = true;
}

void StationRecording::open(Heartbeat heartbeat)
{
    if (!m_keep || m_writer)
        return;
    m_writer = std::make_unique<RecordWriter>(m_databasePath);
    if (heartbeat == Heartbeat::None)
        return;
    m_heartbeat = StationHeartbeat::fromSettings(m_settings);
    if (m_heartbeat)
        m_beatingSink = std::make_unique<HeartbeatSink>(*m_writer, *m_heartbeat);
}

RecordSink& StationRecording::sink()
{
    if (m_beatingSink)
        return *m_beatingSink;
    return m_writer ? static_cast<RecordSink&>(*m_writer) : m_noRecords;
}

void StationRecording::setProfile(const ProfileRead& profile)
{
    m_profileProblem.reset();
    m_identity.profile = {};
    if (const auto* problem = std::get_if<ProfileProblem>(&profile))
        m_profileProblem = *problem;
    else
        m_identity.profile = std::get<TestProfile>(profile);
}

} // namespace kv3
