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
                 .profile = {}}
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

void StationRecording::open()
{
    if (m_keep && !m_writer)
        m_writer = std::make_unique<RecordWriter>(m_databasePath);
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
