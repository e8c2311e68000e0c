// SPDX-License-Identifier: GPL-3.0-or-later
// What the line's tests share: a station's local record database with runs in it, and
// connections that fail the test on a fault.
#pragma once

#include "LineServer.h"
#include "RecordSamples.h"
#include "line/LineConnection.h"
#include "line/RunSender.h"

#include <QSet>
#include <functional>

namespace line {

// Auto runs of a station, one a minute from a fixed start, every third failing.
QList<kv3::TestRun> stationRuns(const QString& station, int count,
                                const QString& serialPrefix = QStringLiteral("S"));

// A station's local database in a folder of the test's own.
struct LocalStation
{
    samples::Folder folder;
    std::unique_ptr<kv3::RecordStore> store = samples::open(folder.database());
    QString path() const { return folder.database(); }
};

// A connection with the options given, or a failed test (null).
std::unique_ptr<kv3::LineConnection> connectOrFail(const QString& uri,
                                                   const kv3::LineConnection::Options& options = {});
// The opening's fault; a test failure when it connected.
kv3::StoreError connectFault(const QString& uri, const kv3::LineConnection::Options& options = {});

// The UUIDs of the runs on the server, each once however often it is there.
QSet<QUuid> serverRunIds(LineDatabase& db);

// A TCP port that accepts connections (the kernel completes them) and never answers.
struct SilentServer
{
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int fd;
    int port = 0;
};

// What a sender has reported, and waiting for it in the event loop.
class SenderWatch
{
public:
    explicit SenderWatch(kv3::RunSender& sender);
    // Runs the event loop until done() holds (checked after each report); false when
    // it does not within timeoutMs.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000);
    bool waitForEmptyBacklog(int timeoutMs = 60000)
    {
        return waitFor([this] { return backlog == 0; }, timeoutMs);
    }

    int sentRuns = 0;
    int batches = 0;
    qint64 backlog = -1; // the last count reported
    QStringList faults;

private:
    kv3::RunSender& m_sender;
};

} // namespace line
