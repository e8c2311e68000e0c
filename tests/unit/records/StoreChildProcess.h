// SPDX-License-Identifier: GPL-3.0-or-later
// records_store_child (StoreChild.cpp) run as a separate process.
#pragma once

#include <QProcess>
#include <QString>
#include <chrono>
#include <functional>

class StoreChildProcess
{
public:
    // With an unprivilegedFolder and when the tests run as root: as an unprivileged
    // user, for whom file permissions count (root may write a read-only file); that
    // user must be able to reach the folder.
    StoreChildProcess(const QString& mode, const QString& database, const QString& unprivilegedFolder = {});
    ~StoreChildProcess(); // ends the child (SIGKILL) if it still runs

    QProcess& process() { return m_process; }
    // Waits (on the process's output, not a clock's tick) for a whole line; false when
    // the child ended first or the time ran out.
    bool waitForLine(const QString& line, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits the same way until count lines start with prefix.
    bool waitForLines(const QString& prefix, int count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The lines printed so far that start with prefix, without it.
    QStringList lines(const QString& prefix);
    bool waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    int exitCode() const { return m_process.exitCode(); }
    // Everything the child printed so far.
    QString output();

private:
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    QProcess m_process;
    QByteArray m_output;
};
