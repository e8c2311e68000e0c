// SPDX-License-Identifier: GPL-3.0-or-later
// The board's one session on the line's server: opened read-only, listening for new
// runs and the stations' heartbeats, and opened again when it is lost (the server
// restarted, the network cut). An idle PostgreSQL connection that dies says nothing, so
// the session asks the server a trivial question every checkInterval; a lost session is
// tried again every retryInterval until the server answers, and then reports that it is
// back, so that the pages read the whole state again. Whether the server answers is
// asked on a thread of its own, so that a server that does not (a cut network) never
// holds the pages up for the connection's time limit; the session itself is opened on
// the loop once it does.
#pragma once

#include "line/LineAddress.h"
#include "records/StoreError.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

namespace kv3 {
class LineConnection;
}

namespace board {

class LineSession : public QObject
{
    Q_OBJECT
public:
    struct Intervals
    {
        std::chrono::milliseconds check{2000};
        std::chrono::milliseconds retry{1000};
    };

    LineSession(kv3::LineAddress address, Intervals intervals, QObject* parent = nullptr);
    ~LineSession() override;

    // Opens the session the first time: the fault, which the program reports at
    // start-up, when the server cannot be used.
    kv3::StoreStatus open();
    // The open connection; null while the session is lost.
    kv3::LineConnection* connection() const { return m_connection.get(); }
    // Why the session is lost (empty while it is open).
    const QString& fault() const { return m_fault; }
    // A fault of a query on the session: logged, and a lost connection is opened again.
    void report(const kv3::StoreError& error);

signals:
    void runArrived(const QString& runId);
    // The station wrote its heartbeat (a new state, or that it is alive).
    void heartbeatArrived(const QString& station);
    void lost(const QString& why);
    void restored();

private:
    void check();
    void lose(const QString& why);
    void retry();
    void probed();

    kv3::LineAddress m_address;
    Intervals m_intervals;
    std::unique_ptr<kv3::LineConnection> m_connection;
    QString m_fault;
    QTimer m_timer;
    // A connection tried off the loop: empty when it opened, else why not.
    QFutureWatcher<QString> m_probe;
};

} // namespace board
