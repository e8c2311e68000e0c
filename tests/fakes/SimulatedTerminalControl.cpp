// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedTerminalControl.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace kv3test {

bool waitForReceived(hid::SimulatedTerminal& terminal, size_t n, std::chrono::milliseconds timeout)
{
    if (terminal.receivedCount() >= n)
        return true;
    QEventLoop loop;
    QObject::connect(&terminal, &hid::SimulatedTerminal::reportReceived, &loop, [&](int count) {
        if (static_cast<size_t>(count) >= n)
            loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    // The count can have grown (or been cleared) between the first look and the connect.
    if (terminal.receivedCount() < n)
        loop.exec();
    return terminal.receivedCount() >= n;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    check.start(5ms);
    loop.exec();
    return done();
}

QMetaObject::Connection whenReceived(hid::SimulatedTerminal& terminal, size_t n, std::function<void()> action)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto fire = [connection, action = std::move(action)] {
        // A queued call can still arrive after the first one has disconnected.
        if (!QObject::disconnect(*connection))
            return;
        action();
    };
    // The terminal lives on the main thread, so the signal from its own thread is queued there.
    *connection =
        QObject::connect(&terminal, &hid::SimulatedTerminal::reportReceived, &terminal, [fire, n](int count) {
            if (static_cast<size_t>(count) >= n)
                fire();
        });
    if (terminal.receivedCount() >= n)
        QMetaObject::invokeMethod(&terminal, fire, Qt::QueuedConnection);
    return *connection;
}

std::vector<hid::Request> receivedRequests(const hid::SimulatedTerminal& terminal)
{
    std::vector<hid::Request> requests;
    for (const auto& report : terminal.received())
        requests.push_back(hid::requestOf(report));
    return requests;
}

} // namespace kv3test
