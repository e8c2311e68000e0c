// SPDX-License-Identifier: GPL-3.0-or-later
// Where the automatic test's log goes after a run, the same for the window and the
// station runner: the default printer asked for first, then the log saved to its file
// in the folder and handed to that printer.
#pragma once

#include "AutoLogFile.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kv3 {

class AutoLogOutput
{
public:
    // The log file "自动测试.txt" in dir.
    explicit AutoLogOutput(const QString& dir);

    // Takes the folder's log for this process before a run logs anything (holdAutoLog).
    void hold();

    // The default printer the log will go to: Kv3Error(kNoDefaultPrinter) when there is
    // none, which ends the run before its log is saved.
    void requirePrinter();

    enum class Print
    {
        No,
        InBackground, // handed to a thread of its own: the window never waits
        AndWait,      // done before this returns; a failure throws
    };
    // Saves the lines as the log file and prints it as told. saveWith, if set, runs the
    // save (the runner holds its signals meanwhile). Throws Kv3Error "Cannot create file
    // ..." when the file cannot be saved, and "Cannot print file "<path>" on the default
    // printer" when a print that is waited for fails.
    void saveAndPrint(const QStringList& lines, Print print,
                      const std::function<void(const std::function<void()>& save)>& saveWith = {});

private:
    QString m_dir;
    AutoLogFile m_file;
};

} // namespace kv3
