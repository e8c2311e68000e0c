// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings come from: the system's own place (the registry on Windows, under
// HKEY_CURRENT_USER then HKEY_LOCAL_MACHINE\Software\kv3-bench\kv3-bench; on Linux
// ~/.config/kv3-bench/kv3-bench.conf then /etc/xdg/kv3-bench/kv3-bench.conf), or, when
// that holds none, the INI file kv3-bench.ini beside the program, as a bench PC is set
// up by copying one file.
#pragma once

#include <QString>

namespace kv3 {

inline const QString kProgramSettingsFile = QStringLiteral("kv3-bench.ini");

// Call after the organization and application names are set and before the first
// QSettings is made. When the system's settings are empty and programFolder holds
// kv3-bench.ini, every QSettings made afterwards reads that file (and writes the
// user's own INI file, which Qt reads first); otherwise nothing changes. Returns
// whether the file is used.
bool useSettingsBesideProgram(const QString& programFolder);

// The bench tool's settings and data folder for the running program: the organization
// and application named kv3-bench, then useSettingsBesideProgram for the program's own
// folder. Call after the application is made.
void useBenchSettings();

} // namespace kv3
