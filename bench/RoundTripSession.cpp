// SPDX-License-Identifier: GPL-3.0-or-later
// The project's own path: a terminal session's write, the reading thread, and the
// reply handler on the main thread, with the next request written from a timer after
// the idle wait, as a test's prompt would leave the event loop idle.
#include "RoundTrip.h"
#include "link/Terminal.h"

#include <QEventLoop>
#include <QTimer>
#include <stdexcept>

namespace roundtrip {

SessionRoundTrips sessionRoundTrips(kv3::Terminal& terminal, const Plan& plan)
{
    using Clock = std::chrono::steady_clock;
    SessionRoundTrips out;
    const std::unique_ptr<kv3::TerminalSession> session = terminal.open();
    QEventLoop loop;
    QTimer next;
    next.setSingleShot(true);
    next.setTimerType(Qt::PreciseTimer);
    next.setInterval(plan.idle);
    QTimer lost;
    lost.setSingleShot(true);
    lost.setInterval(plan.replyTimeout);
    Clock::time_point writtenAt;
    int left = plan.samples;
    bool timedOut = false;
    session->onReply([&](const kv3::Reply& reply) {
        const Clock::time_point handledAt = Clock::now();
        out.handled.push_back(std::chrono::duration<double, std::milli>(handledAt - writtenAt).count());
        out.read.push_back(reply.replyMs);
        lost.stop();
        if (--left > 0)
            next.start();
        else
            loop.quit();
    });
    QObject::connect(&next, &QTimer::timeout, &loop, [&] {
        lost.start();
        writtenAt = Clock::now();
        session->write(plan.request);
    });
    QObject::connect(&lost, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    next.start();
    loop.exec();
    if (timedOut)
        throw std::runtime_error("session: no reply");
    return out;
}

} // namespace roundtrip
