// SPDX-License-Identifier: GPL-3.0-or-later
// New runs on the line's server as they are committed: the server's trigger on the
// runs table notifies the channel kRunsChannel with each run's id, and this listens on
// the board's connection (Qt's PostgreSQL driver delivers each notification as a
// signal in the connection's thread).
#pragma once

#include "records/StoreError.h"

#include <QObject>

namespace kv3 {
class LineConnection;
}

namespace board {

class LiveFeed : public QObject
{
    Q_OBJECT
public:
    explicit LiveFeed(kv3::LineConnection& connection, QObject* parent = nullptr);
    ~LiveFeed() override;
    // Starts listening; the fault when the server refuses.
    kv3::StoreStatus start();

signals:
    void runArrived(const QString& runId);

private:
    kv3::LineConnection& m_connection;
    bool m_listening = false;
};

} // namespace board
