// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineSession.h"

#include "line/LineConnection.h"
#include "line/ServerSchema.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QtConcurrent/QtConcurrentRun>

namespace board {

namespace {

// A server that does not answer fails the connection after this long.
const kv3::LineTimeLimits kLimits{std::chrono::seconds(3), std::chrono::seconds(10)};

} // namespace

LineSession::LineSession(kv3::LineAddress address, Intervals intervals, QObject* parent)
    : QObject(parent), m_address(std::move(address)), m_intervals(intervals)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { m_connection ? check() : retry(); });
    connect(&m_probe, &QFutureWatcher<QString>::finished, this, &LineSession::probed);
}

LineSession::~LineSession() = default;

kv3::StoreStatus LineSession::open()
{
    auto opened = kv3::LineConnection::open(m_address, kLimits);
    if (!opened)
        return opened.error();
    std::unique_ptr<kv3::LineConnection> connection = std::move(opened.value());
    const kv3::StoreResult<int> version = kv3::serverSchemaVersion(*connection);
    if (!version)
        return version.error();
    if (version.value() < kv3::kLatestServerSchemaVersion)
        return kv3::StoreError{
            kv3::StoreError::Kind::Other,
            QStringLiteral("The records on the server at %1 are of version %2, and the board "
                           "needs version %3; an administrator brings them up to date with: "
                           "kv3-test server-setup")
                .arg(m_address.where())
                .arg(version.value())
                .arg(kv3::kLatestServerSchemaVersion)};
    QSqlDriver* driver = connection->database().driver();
    if (!driver->subscribeToNotification(kv3::kRunsChannel))
        return connection->fault(driver->lastError(), QStringLiteral("listen for new runs on"));
    if (!driver->subscribeToNotification(kv3::kHeartbeatsChannel))
        return connection->fault(driver->lastError(),
                                 QStringLiteral("listen for the stations' heartbeats on"));
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
                if (name == kv3::kRunsChannel)
                    emit runArrived(payload.toString());
                else if (name == kv3::kHeartbeatsChannel)
                    emit heartbeatArrived(payload.toString());
            });
    // Whatever role it logs in as, the board's session writes nothing.
    // The board asks short questions often: compiling a plan's expressions (the
    // server's JIT, which a large estimate turns on) took the line's page from 2 ms
    // to a second.
    if (auto error = connection->exec(QStringLiteral("SET jit = off"), QStringLiteral("open the records on")))
        return error;
    if (auto error = connection->exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"),
                                      QStringLiteral("open the records read-only on")))
        return error;
    m_connection = std::move(connection);
    m_fault.clear();
    m_timer.start(m_intervals.check);
    return std::nullopt;
}

void LineSession::report(const kv3::StoreError& error)
{
    if (error.kind == kv3::StoreError::Kind::CannotOpen && m_connection)
        lose(error.message);
    else
        qWarning().noquote() << error.message;
}

void LineSession::check()
{
    if (auto error =
            m_connection->exec(QStringLiteral("SELECT 1"), QStringLiteral("read the line's state on")))
        lose(error->message);
}

void LineSession::lose(const QString& why)
{
    if (!m_connection)
        return;
    qWarning().noquote() << why;
    m_connection.reset();
    m_fault = why;
    m_timer.start(m_intervals.retry);
    emit lost(why);
}

void LineSession::retry()
{
    if (m_probe.isRunning())
        return;
    m_timer.stop();
    // The connection belongs to the thread that opens it: this one is only a question,
    // closed again there.
    m_probe.setFuture(QtConcurrent::run([address = m_address]() -> QString {
        const auto opened = kv3::LineConnection::open(address, kLimits);
        return opened ? QString() : opened.error().message;
    }));
}

void LineSession::probed()
{
    QString why = m_probe.result();
    if (why.isEmpty()) {
        const kv3::StoreStatus error = open();
        if (!error) {
            emit restored();
            return;
        }
        why = error->message;
    }
    m_fault = why;
    m_timer.start(m_intervals.retry);
}

} // namespace board
