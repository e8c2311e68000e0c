// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunSender.h"

#include "Outbox.h"
#include "records/HeldRuns.h"
#include "records/SqlDrivers.h"

#include <QTimer>

namespace kv3 {

RunSender::RunSender(const QString& databasePath, const LineAddress& server, const Options& options,
                     QObject* parent)
    : QObject(parent), m_path(databasePath), m_server(server), m_options(options), m_context(new QObject),
      m_timer(new QTimer(m_context)), m_retry(options.firstRetry)
{
    // Qt SQL's driver loader belongs to the thread that uses it first (RecordWriter.cpp).
    sqlDriverAvailable(QStringLiteral("QSQLITE"));
    sqlDriverAvailable(QStringLiteral("QPSQL"));
    m_thread.setObjectName(QStringLiteral("kv3-sender"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, m_context, [this] { pass(); });
    m_context->moveToThread(&m_thread);
    m_thread.start();
    sendNow();
}

RunSender::~RunSender()
{
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_stopping = true;
            m_timer->stop();
            m_connection.reset();
            m_store.reset();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

void RunSender::sendNow()
{
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_retry = m_options.firstRetry;
            pass();
        },
        Qt::QueuedConnection);
}

void RunSender::failed(const StoreError& error)
{
    m_connection.reset();
    emit fault(error);
    reportBacklog();
    m_timer->start(m_retry);
    m_retry = std::min(m_retry * 2, m_options.longestRetry);
}

void RunSender::reportBacklog()
{
    if (!m_store)
        return;
    const StoreResult<qint64> backlog = backlogSize(*m_store);
    if (!backlog)
        return;
    qint64 heldBack = 0;
    if (const auto held = heldRuns(*m_store, m_server.userName())) {
        for (const HeldStation& from : held.value())
            heldBack += from.runs;
    }
    emit backlogChanged(backlog.value(), heldBack);
}

void RunSender::pass()
{
    m_timer->stop();
    if (m_stopping)
        return;
    if (!m_store) {
        auto opened = RecordStore::open(m_path, RecordStore::Access::Write, m_options.store);
        if (!opened)
            return failed(opened.error());
        m_store = std::move(opened.value());
    }
    if (!m_connection) {
        auto opened = LineConnection::open(m_server, m_options.connection);
        if (!opened)
            return failed(opened.error());
        m_connection = std::move(opened.value());
    }
    const StoreResult<int> sentRuns = forwardBatch(*m_store, *m_connection, m_options.batchSize);
    if (!sentRuns)
        return failed(sentRuns.error());
    m_retry = m_options.firstRetry;
    reportBacklog();
    if (sentRuns.value() > 0) {
        emit sent(sentRuns.value());
        // The next batch after any call queued meanwhile (sendNow, the destructor).
        QMetaObject::invokeMethod(
            m_context, [this] { pass(); }, Qt::QueuedConnection);
    } else {
        m_timer->start(m_options.pollInterval);
    }
}

} // namespace kv3
