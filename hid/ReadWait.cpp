// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadWait.h"

#include "WaitIo.h"

#include <cerrno>

namespace hid {

ReadWait::ReadWait(DeviceChannel& channel) : m_channel(channel)
{
    if (m_channel.pollFd() >= 0)
        m_wakeFd = waitio::makeWakeCounter();
}

ReadWait::~ReadWait()
{
    if (m_wakeFd >= 0)
        waitio::close(m_wakeFd);
}

void ReadWait::cancel()
{
    if (m_wakeFd >= 0)
        waitio::signal(m_wakeFd);
    else
        m_channel.cancelRead();
}

ReadWait::Outcome ReadWait::wait()
{
    if (m_wakeFd < 0)
        return Outcome::Ready;
    waitio::PollFd fds[2] = {{m_channel.pollFd(), waitio::kReadable, 0}, {m_wakeFd, waitio::kReadable, 0}};
    if (waitio::poll(fds, 2, std::nullopt) < 0)
        return errno == EINTR ? Outcome::Again : Outcome::Ended;
    if (fds[1].revents)
        return Outcome::Cancelled;
    m_lastEvents = fds[0].revents;
    if (!(m_lastEvents & waitio::kReadable))
        return (m_lastEvents & (waitio::kHangUp | waitio::kError)) ? Outcome::Ended : Outcome::Again;
    return Outcome::Ready;
}

ReadWait::Outcome ReadWait::read(uint8_t* buf, size_t len, size_t& bytes)
{
    const ssize_t n = m_channel.read(buf, len);
    if (n < 0) {
        if (errno == ECANCELED)
            return Outcome::Cancelled;
        if (errno == EINTR || errno == EAGAIN)
            return Outcome::Again;
        return Outcome::Ended; // ENODEV, EIO: unplugged; anything else would spin
    }
    if (n == 0) {
        // A channel that waits in read() gives 0 only at its end; after a poll, the
        // end of the stream counts only with the hang-up.
        if (m_wakeFd < 0 || (m_lastEvents & waitio::kHangUp))
            return Outcome::Ended;
        return Outcome::Again;
    }
    bytes = static_cast<size_t>(n);
    return Outcome::Report;
}

} // namespace hid
