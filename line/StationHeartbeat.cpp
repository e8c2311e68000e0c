// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationHeartbeat.h"

#include "records/SqlDrivers.h"

#include <QDebug>
#include <QSqlError>
#include <QTimer>

namespace kv3 {

namespace {

const QString kDoing = QStringLiteral("tell that the station is alive to");

// The station names the row, the server's policy checks that it is the station's own;
// the server stamps last_heard itself.
const QString kUpsert =
    QStringLiteral("INSERT INTO station_heartbeats (station, state, since, utc_offset_s)"
                   " VALUES (?, ?, timestamptz 'epoch' + CAST(? AS bigint) * interval '1 millisecond', ?)"
                   " ON CONFLICT (station) DO UPDATE SET state = EXCLUDED.state, since = EXCLUDED.since,"
                   "  utc_offset_s = EXCLUDED.utc_offset_s");

QString seconds(std::chrono::milliseconds interval)
{
    return QString::number(static_cast<double>(interval.count()) / 1000.0, 'g', 4);
}

} // namespace

StationHeartbeat::StationHeartbeat(const LineAddress& server, const Options& options, QObject* parent)
    : QObject(parent), m_server(server), m_options(options), m_context(new QObject),
      m_timer(new QTimer(m_context))
{
    // Qt SQL's driver loader belongs to the thread that uses it first (RecordWriter.cpp).
    sqlDriverAvailable(QStringLiteral("QPSQL"));
    m_thread.setObjectName(QStringLiteral("kv3-heartbeat"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, m_context, [this] { beat(); });
    m_context->moveToThread(&m_thread);
    m_thread.start();
    tell(State::Idle, QDateTime::currentDateTime());
}

std::unique_ptr<StationHeartbeat> StationHeartbeat::fromSettings(const RecordSettings& settings)
{
    if (settings.server.isEmpty())
        return nullptr;
    const StoreResult<LineAddress> server = parseLineAddress(settings.server);
    if (!server) {
        qWarning().noquote()
            << QStringLiteral("The station sends no heartbeat: %1").arg(server.error().message);
        return nullptr;
    }
    Options options;
    options.interval = settings.heartbeatInterval;
    return std::make_unique<StationHeartbeat>(server.value(), options);
}

StationHeartbeat::~StationHeartbeat()
{
    m_stopping = true;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_timer->stop();
            // The last word (a run that has just ended), unless the server is known to
            // be away: then leaving never waits for it.
            bool unsent = false;
            Told told;
            {
                const QMutexLocker locker(&m_lock);
                unsent = m_unsent;
                told = m_told;
            }
            if (unsent && !m_failing)
                send(told);
            m_connection.reset();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

void StationHeartbeat::tell(State state, const QDateTime& since)
{
    {
        const QMutexLocker locker(&m_lock);
        m_told = {state, since};
        m_unsent = true;
    }
    // One beat queued at a time: states told while the server is slow replace each
    // other, and the beat sends the latest.
    if (!m_queued.exchange(true))
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_queued = false;
                beat();
            },
            Qt::QueuedConnection);
}

void StationHeartbeat::beat()
{
    m_timer->stop();
    if (m_stopping)
        return;
    Told told;
    {
        const QMutexLocker locker(&m_lock);
        told = m_told;
    }
    const StoreStatus error = send(told);
    if (error) {
        if (!m_failing)
            qWarning().noquote() << QStringLiteral("%1; the station's heartbeat tries again every %2 s")
                                        .arg(error->message, seconds(m_options.interval));
        m_failing = true;
        emit fault(*error);
    } else {
        {
            const QMutexLocker locker(&m_lock);
            // A newer state told meanwhile is still to go.
            m_unsent = m_told.state != told.state || m_told.since != told.since;
        }
        if (m_failing)
            qInfo().noquote() << QStringLiteral("The station's heartbeat reaches the server at %1 again")
                                     .arg(m_server.where());
        m_failing = false;
        emit sent(told.state);
    }
    if (!m_stopping)
        m_timer->start(m_options.interval);
}

StoreStatus StationHeartbeat::send(const Told& told)
{
    if (!m_connection) {
        auto opened = LineConnection::open(m_server, m_options.connection);
        if (!opened)
            return opened.error();
        m_connection = std::move(opened.value());
    }
    StoreStatus error;
    {
        QSqlQuery query = m_connection->query();
        error = m_connection->prepare(query, kUpsert, kDoing);
        if (!error) {
            query.addBindValue(m_server.userName());
            query.addBindValue(told.state == State::Testing ? QStringLiteral("testing")
                                                            : QStringLiteral("idle"));
            query.addBindValue(told.since.toMSecsSinceEpoch());
            query.addBindValue(told.since.offsetFromUtc());
            if (!query.exec())
                error = m_connection->fault(query.lastError(), kDoing);
        }
    }
    // A connection that failed is opened afresh at the next beat.
    if (error)
        m_connection.reset();
    return error;
}

} // namespace kv3
