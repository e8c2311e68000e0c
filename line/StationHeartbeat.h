// SPDX-License-Identifier: GPL-3.0-or-later
// Tells the line's server that the station is alive and whether it is testing: its row
// of station_heartbeats, written as the station's own role, when a run begins
// ("testing"), when it ends ("idle") and again every interval while the program runs, so
// that a reader (the line's board) tells a station that tests nothing from one that is
// gone.
//
// Best effort, on a thread and a connection of its own: a call returns at once, a
// server that is slow or gone never holds up a run. Only the latest state waits to be
// sent (a state that a newer one replaced before it went is dropped); after a fault
// the next try is at the next beat. A fault is logged once, when heartbeats stop
// reaching the server, and once more when they reach it again.
#pragma once

#include "LineAddress.h"
#include "LineConnection.h"
#include "records/RecordSettings.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>

class QTimer;

namespace kv3 {

class StationHeartbeat : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Testing,
        Idle
    };

    struct Options
    {
        std::chrono::milliseconds interval{std::chrono::seconds(30)};
        // Short: at exit the program waits for the attempt under way.
        LineConnection::Options connection{std::chrono::seconds(2), std::chrono::milliseconds(2000)};
    };

    // Starts idle since now, and says so at once.
    StationHeartbeat(const LineAddress& server, const Options& options, QObject* parent = nullptr);
    // The heartbeat the settings ask for (their server and interval); none without a
    // server, or with one whose URI is refused (logged once).
    static std::unique_ptr<StationHeartbeat> fromSettings(const RecordSettings& settings);
    // Sends a state not yet sent when the server took the last one (or none was tried
    // yet), after the attempt under way: within the connection's time limits.
    ~StationHeartbeat() override;

    // The station's state since then (its own clock). Any thread; returns at once.
    void tell(State state, const QDateTime& since);

signals:
    // The server took the state. From the heartbeat's thread.
    void sent(kv3::StationHeartbeat::State state);
    // An attempt failed; the next beat tries again. From the heartbeat's thread.
    void fault(const kv3::StoreError& error);

private:
    struct Told
    {
        State state = State::Idle;
        QDateTime since;
    };

    // On the heartbeat's thread.
    void beat();
    StoreStatus send(const Told& told);

    const LineAddress m_server;
    const Options m_options;
    QThread m_thread;
    QObject* m_context; // lives on m_thread
    QTimer* m_timer;    // the next keep-alive; on m_thread

    QMutex m_lock; // guards m_told and m_unsent
    Told m_told;
    bool m_unsent = true;               // m_told has not reached the server
    std::atomic<bool> m_queued = false; // a beat is queued on m_thread
    std::atomic<bool> m_stopping = false;

    std::unique_ptr<LineConnection> m_connection; // open while the server answers
    bool m_failing = false;                       // the last attempt failed (logged)
};

} // namespace kv3
