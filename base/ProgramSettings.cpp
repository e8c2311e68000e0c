// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace kv3 {

bool useSettingsBesideProgram(const QString& programFolder)
{
    if (!QFileInfo(QDir(programFolder).absoluteFilePath(kProgramSettingsFile)).isFile())
        return false;
    if (!QSettings().allKeys().isEmpty())
        return false;
    // Qt's INI format reads the user's file first, then the system scope's files:
    // <folder>/<organization>/<application>.ini, and <folder>/<organization>.ini, which
    // is kv3-bench.ini since the organization is "kv3-bench".
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, programFolder);
    return true;
}

void useBenchSettings()
{
    QCoreApplication::setOrganizationName(QStringLiteral("kv3-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kv3-bench"));
    useSettingsBesideProgram(QCoreApplication::applicationDirPath());
}

} // namespace kv3
