// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordWriter.h"

#include "SqlDrivers.h"

namespace kv3 {

RecordWriter::RecordWriter(const QString& path, const RecordStore::Options& options, QObject* parent)
    : QObject(parent), m_path(path), m_options(options), m_context(new QObject)
{
    // Qt SQL loads its drivers on first use, and the loader belongs to the thread that
    // used it first: loaded here, on the caller's thread, it does not outlive its thread
    // (a Windows program whose loader was made on the writing thread hung at its exit).
    sqlDriverAvailable(QStringLiteral("QSQLITE"));
    m_thread.setObjectName(QStringLiteral("kv3-records"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
    // Opened at once, so that a fault shows before the first test rather than after it.
    post([this] { ensureOpen(); });
}

RecordWriter::~RecordWriter()
{
    // The store's connection belongs to the writing thread: it ends there.
    QMetaObject::invokeMethod(
        m_context, [this] { m_store.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

void RecordWriter::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

void RecordWriter::report(const StoreError& error)
{
    if (!m_unreportedFault)
        m_unreportedFault = error;
    emit fault(error);
}

bool RecordWriter::ensureOpen()
{
    if (m_store)
        return true;
    auto opened = RecordStore::open(m_path, RecordStore::Access::Write, m_options);
    if (!opened) {
        report(opened.error());
        return false;
    }
    m_store = std::move(opened.value());
    return true;
}

void RecordWriter::write(const QUuid& run, const std::function<StoreStatus(RecordStore&)>& piece)
{
    if (m_dropped.contains(run))
        return;
    if (!m_store) {
        m_dropped.insert(run);
        return;
    }
    if (auto error = piece(*m_store)) {
        m_dropped.insert(run);
        report(*error);
        return;
    }
    emit written(run);
}

void RecordWriter::beginRun(const TestRun& run)
{
    post([this, run] {
        // A store that failed to open is tried again with each new run; a fault of
        // opening is reported with the run it costs.
        if (!ensureOpen()) {
            m_dropped.insert(run.id);
            return;
        }
        write(run.id, [&](RecordStore& store) { return store.beginRun(run); });
    });
}

void RecordWriter::addStep(const QUuid& run, int position, const TestStep& step)
{
    post([this, run, position, step] {
        write(run, [&](RecordStore& store) { return store.addStep(run, position, step); });
    });
}

void RecordWriter::finishRun(const QUuid& run, Outcome outcome, const QString& reason, qint64 durationMs)
{
    post([this, run, outcome, reason, durationMs] {
        write(run, [&](RecordStore& store) { return store.finishRun(run, outcome, reason, durationMs); });
        m_dropped.remove(run);
    });
}

StoreStatus RecordWriter::waitUntilWritten()
{
    StoreStatus fault;
    QMetaObject::invokeMethod(
        m_context, [&] { fault = std::exchange(m_unreportedFault, std::nullopt); },
        Qt::BlockingQueuedConnection);
    return fault;
}

} // namespace kv3
