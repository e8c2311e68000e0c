// SPDX-License-Identifier: GPL-3.0-or-later
// Writes test records on a thread of its own, with its own connection, so that no
// commit (a disk sync of some milliseconds) ever holds up the window's event loop. Each
// call hands its piece over and returns at once; pieces are written in the order given.
//
// The store is opened when the writer is made and, after a fault, again when the next
// run begins. A piece that cannot be written is reported once through fault(), and the
// rest of that run is dropped, so the run stays unfinished in the database.
#pragma once

#include "RecordSink.h"
#include "RecordStore.h"

#include <QObject>
#include <QSet>
#include <QThread>
#include <memory>

namespace kv3 {

class RecordWriter : public QObject, public RecordSink
{
    Q_OBJECT

public:
    explicit RecordWriter(const QString& path, const RecordStore::Options& options = {},
                          QObject* parent = nullptr);
    // Writes what is still queued, then ends the thread.
    ~RecordWriter() override;

    const QString& path() const { return m_path; }

    void beginRun(const TestRun& run) override;
    void addStep(const QUuid& run, int position, const TestStep& step) override;
    void finishRun(const QUuid& run, Outcome outcome, const QString& reason, qint64 durationMs) override;

    // Blocks until everything handed over so far is written; the first fault since the
    // last call, if any. For a program without an event loop of its own (the station
    // runner, which must say whether the record was kept).
    StoreStatus waitUntilWritten();

signals:
    // A fault in opening the store or in writing a piece. Queued to the writer's own
    // thread (connect without Qt::DirectConnection).
    void fault(const kv3::StoreError& error);
    // A piece of the run was written (its header, a step, or its end).
    void written(const QUuid& run);

private:
    // Everything below runs on the writing thread.
    void post(std::function<void()> job);
    bool ensureOpen();
    void report(const StoreError& error);
    void write(const QUuid& run, const std::function<StoreStatus(RecordStore&)>& piece);

    const QString m_path;
    const RecordStore::Options m_options;
    QThread m_thread;
    QObject* m_context; // lives on m_thread: jobs run in its event loop

    std::unique_ptr<RecordStore> m_store;
    QSet<QUuid> m_dropped;         // runs that lost a piece
    StoreStatus m_unreportedFault; // the first since waitUntilWritten()
};

} // namespace kv3
