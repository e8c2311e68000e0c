#include "ReadWait.h"

#include "SimIo.h"

#include <cerrno>

namespace hid {

ReadWait::ReadWait(DeviceChannel& channel) : m_channel(channel)
{
    if (m_channel.pollFd() >= 0)
        m_wakeFd = simio::makeWakeCounter();
}

ReadWait::~ReadWait()
{
    if (m_wakeFd >= 0)
        simio::close(m_wakeFd);
}

void ReadWait::cancel()
{
    if (m_wakeFd >= 0)
        simio::signal(m_wakeFd);
    else
        m_channel.cancelRead();
}

ReadWait::Outcome ReadWait::next(uint8_t* buf, size_t len, size_t& bytes)
{
    return m_wakeFd >= 0 ? pollThenRead(buf, len, bytes) : waitingRead(buf, len, bytes);
}

ReadWait::Outcome ReadWait::pollThenRead(uint8_t* buf, size_t len, size_t& bytes)
{
    simio::PollFd fds[2] = {{m_channel.pollFd(), simio::kReadable, 0}, {m_wakeFd, simio::kReadable, 0}};
    if (simio::poll(fds, 2, std::nullopt) < 0)
        return errno == EINTR ? Outcome::Again : Outcome::Ended;
    if (fds[1].revents)
        return Outcome::Cancelled;
    const short events = fds[0].revents;
    if (!(events & simio::kReadable))
        return (events & (simio::kHangUp | simio::kError)) ? Outcome::Ended : Outcome::Again;
    const ssize_t n = m_channel.read(buf, len);
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN)
            return Outcome::Again;
        return Outcome::Ended; // ENODEV, EIO: unplugged; anything else would spin
    }
    if (n == 0)
        return (events & simio::kHangUp) ? Outcome::Ended : Outcome::Again;
    bytes = static_cast<size_t>(n);
    return Outcome::Report;
}

ReadWait::Outcome ReadWait::waitingRead(uint8_t* buf, size_t len, size_t& bytes)
{
    const ssize_t n = m_channel.read(buf, len);
    if (n < 0) {
        if (errno == ECANCELED)
            return Outcome::Cancelled;
        return errno == EINTR || errno == EAGAIN ? Outcome::Again : Outcome::Ended;
    }
    if (n == 0)
        return Outcome::Ended;
    bytes = static_cast<size_t>(n);
    return Outcome::Report;
}

} // namespace hid
