// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineFixture.h"

#include <QEventLoop>
#include <QSqlError>
#include <QTimer>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace line {

QList<kv3::TestRun> stationRuns(const QString& station, int count, const QString& serialPrefix)
{
    QList<kv3::TestRun> runs;
    const QDateTime start = samples::at(QStringLiteral("2026-12-15T08:00:00"));
    for (int i = 0; i < count; ++i) {
        kv3::TestRun run =
            samples::autoRun(QStringLiteral("%1%2").arg(serialPrefix).arg(i, 6, 10, QLatin1Char('0')),
                             start.addSecs(60 * i), i % 3 == 2 ? kv3::Outcome::Fail : kv3::Outcome::Pass);
        run.station = station;
        runs.append(run);
    }
    return runs;
}

std::unique_ptr<kv3::LineConnection> connectOrFail(const QString& uri,
                                                   const kv3::LineConnection::Options& options)
{
    const auto address = kv3::parseLineAddress(uri);
    if (!address) {
        ADD_FAILURE() << address.error().message.toStdString();
        return nullptr;
    }
    auto connection = kv3::LineConnection::open(address.value(), options);
    if (!connection) {
        ADD_FAILURE() << connection.error().message.toStdString();
        return nullptr;
    }
    return std::move(connection.value());
}

kv3::StoreError connectFault(const QString& uri, const kv3::LineConnection::Options& options)
{
    const auto address = kv3::parseLineAddress(uri);
    if (!address)
        return address.error();
    auto connection = kv3::LineConnection::open(address.value(), options);
    if (connection) {
        ADD_FAILURE() << "connected to " << uri.toStdString();
        return {};
    }
    return connection.error();
}

QSet<QUuid> serverRunIds(LineDatabase& db)
{
    QSet<QUuid> ids;
    QSqlQuery query = db.admin().query();
    if (!query.exec(QStringLiteral("SELECT id FROM runs"))) {
        ADD_FAILURE() << query.lastError().text().toStdString();
        return ids;
    }
    while (query.next())
        ids.insert(QUuid(query.value(0).toString()));
    return ids;
}

SilentServer::SilentServer() : fd(::socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 16) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
}

SilentServer::~SilentServer()
{
    ::close(fd);
}

SenderWatch::SenderWatch(kv3::RunSender& sender) : m_sender(sender)
{
    QObject::connect(&sender, &kv3::RunSender::sent, &sender, [this](int runs) {
        sentRuns += runs;
        ++batches;
    });
    QObject::connect(&sender, &kv3::RunSender::backlogChanged, &sender,
                     [this](qint64 runs) { backlog = runs; });
    QObject::connect(&sender, &kv3::RunSender::fault, &sender,
                     [this](const kv3::StoreError& error) { faults += error.message; });
}

bool SenderWatch::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto check = [&] {
        if (done())
            loop.quit();
    };
    // Connected after the watch's own slots, so that done() sees the report.
    const QMetaObject::Connection connections[] = {
        QObject::connect(&m_sender, &kv3::RunSender::sent, &loop, check),
        QObject::connect(&m_sender, &kv3::RunSender::backlogChanged, &loop, check),
        QObject::connect(&m_sender, &kv3::RunSender::fault, &loop, check),
    };
    deadline.start(timeoutMs);
    loop.exec();
    for (const auto& connection : connections)
        QObject::disconnect(connection);
    return done();
}

} // namespace line
