// SPDX-License-Identifier: GPL-3.0-or-later
// Sends the station's finished runs to the line's server in the background: a thread
// of its own with its own connections to the record database and to the server, so
// that neither a slow server nor a dead one ever holds up testing or the window.
//
// It sends the backlog in batches as long as there is one, then looks for new finished
// runs every pollInterval (or at once after sendNow()). After a fault it drops the
// server connection and tries again after a back-off that doubles from firstRetry up to
// longestRetry; sendNow() ends the wait.
#pragma once

#include "LineAddress.h"
#include "LineConnection.h"
#include "records/RecordStore.h"

#include <QObject>
#include <QThread>
#include <chrono>
#include <memory>

class QTimer;

namespace kv3 {

class RunSender : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int batchSize = 500;
        std::chrono::milliseconds pollInterval{5000};
        std::chrono::milliseconds firstRetry{2000};
        std::chrono::milliseconds longestRetry{std::chrono::minutes(2)};
        LineConnection::Options connection;
        RecordStore::Options store;
    };

    RunSender(const QString& databasePath, const LineAddress& server, const Options& options,
              QObject* parent = nullptr);
    // Stops after the batch under way (a hung server: after its time limits).
    ~RunSender() override;

    // Sends now rather than at the next look or retry. Any thread.
    void sendNow();

signals:
    // How many finished runs are not yet on the server, after each attempt, and how
    // many of them are held back: recorded under another station's name, which the
    // server refuses (records/HeldRuns.h; kv3-test sync --reassign brings them in).
    void backlogChanged(qint64 runs, qint64 heldBack);
    // So many runs reached the server (one batch).
    void sent(int runs);
    // An attempt failed; the sender tries again later. Never holds a password.
    void fault(const kv3::StoreError& error);

private:
    // Everything below runs on the sending thread.
    void pass();
    void failed(const StoreError& error);
    void reportBacklog();

    const QString m_path;
    const LineAddress m_server;
    const Options m_options;
    QThread m_thread;
    QObject* m_context; // lives on m_thread: jobs run in its event loop
    QTimer* m_timer;    // the next look or retry; on m_thread

    std::unique_ptr<RecordStore> m_store;
    std::unique_ptr<LineConnection> m_connection;
    std::chrono::milliseconds m_retry;
    bool m_stopping = false;
};

} // namespace kv3
