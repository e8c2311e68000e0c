// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreChildProcess.h"

#include "DropPrivileges.h"

StoreChildProcess::StoreChildProcess(const QString& mode, const QString& database,
                                     const QString& unprivilegedFolder)
{
    QString program = QStringLiteral(KV3_STORE_CHILD);
    if (!unprivilegedFolder.isEmpty())
        program = dropPrivilegesInChild(m_process, program, unprivilegedFolder);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {mode, database});
}

StoreChildProcess::~StoreChildProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString StoreChildProcess::output()
{
    m_output += m_process.readAllStandardOutput();
    // Windows ends the child's lines with CR LF.
    return QString::fromUtf8(m_output).remove(u'\r');
}

bool StoreChildProcess::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !m_process.waitForReadyRead(int(left.count())))
            return done();
    }
    return true;
}

QStringList StoreChildProcess::lines(const QString& prefix)
{
    QStringList found;
    for (const QString& line : output().split(u'\n')) {
        if (line.startsWith(prefix))
            found += line.mid(prefix.size());
    }
    return found;
}

bool StoreChildProcess::waitForLine(const QString& line, std::chrono::milliseconds timeout)
{
    return waitFor([&] { return output().split(u'\n').contains(line); }, timeout);
}

bool StoreChildProcess::waitForLines(const QString& prefix, int count, std::chrono::milliseconds timeout)
{
    return waitFor([&] { return lines(prefix).size() >= count; }, timeout);
}

bool StoreChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const bool ended = m_process.waitForFinished(int(timeout.count()));
    output();
    return ended && m_process.exitStatus() == QProcess::NormalExit;
}
