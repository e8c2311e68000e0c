// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedTerminal.h"

#include "PacketPair.h"
#include "PacketPairChannel.h"
#include "hid/WaitIo.h"

#include <QMetaObject>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hid {

namespace {

constexpr char kTerminalKeyPrefix[] = "sim:kv3:";
constexpr char kOtherKeyPrefix[] = "sim:other:";

// The terminal as plugged in for the plugCount-th time: a new key each time, as the
// system gives a device plugged in again a new node.
DeviceIdentity terminalIdentity(int plugCount)
{
    DeviceIdentity identity;
    identity.key = kTerminalKeyPrefix + std::to_string(plugCount);
    identity.vendorId = kKv3VendorId;
    identity.productId = kKv3ProductId;
    return identity;
}

} // namespace

SimulatedTerminal::SimulatedTerminal(bool pluggedIn)
    : m_descriptor(kv3TerminalDescriptor()), m_inputReportLength(TerminalLayout{}.inputReportLength())
{
    m_wakeFd = hid::waitio::makeWakeCounter();
    if (m_wakeFd < 0)
        qFatal("SimulatedTerminal: no wake-up counter: %s", std::strerror(errno));
    if (pluggedIn)
        m_devices.push_back({terminalIdentity(++m_plugCount), true});
    m_thread = std::thread(&SimulatedTerminal::run, this);
}

SimulatedTerminal::~SimulatedTerminal()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    wake();
    m_thread.join();
    for (const Connection& c : m_connections)
        hid::waitio::close(c.fd);
    hid::waitio::close(m_wakeFd);
}

std::vector<DeviceIdentity> SimulatedTerminal::enumerate()
{
    std::lock_guard lock(m_mutex);
    std::vector<DeviceIdentity> list;
    list.reserve(m_devices.size());
    for (const Device& d : m_devices) {
        DeviceIdentity id = d.identity;
        if (d.terminal) {
            id.productNameReadable = m_productNameReadable;
            id.productName = m_productNameReadable ? m_productName : std::u16string();
            id.reportDescriptor = m_descriptor;
        }
        list.push_back(std::move(id));
    }
    return list;
}

std::unique_ptr<DeviceChannel> SimulatedTerminal::open(const DeviceIdentity& device)
{
    std::unique_ptr<sim::PacketPairChannel> channel;
    int peer = -1;
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_devices.begin(), m_devices.end(),
                                     [&](const Device& d) { return d.identity.key == device.key; });
        if (it == m_devices.end()) {
            errno = ENODEV;
            return nullptr;
        }
        channel = sim::PacketPairChannel::create(peer);
        if (!channel)
            return nullptr;
        m_connections.push_back({peer, device.key, it->terminal});
    }
    wake(); // the simulator's thread polls the new end from its next turn
    return channel;
}

void SimulatedTerminal::startWatching(std::function<void()> onChange)
{
    std::lock_guard lock(m_mutex);
    m_onChange = std::move(onChange);
    m_changeContext = std::make_unique<QObject>();
}

void SimulatedTerminal::setProductName(std::optional<std::u16string> name)
{
    std::lock_guard lock(m_mutex);
    m_productNameReadable = name.has_value();
    m_productName = name.value_or(std::u16string());
}

void SimulatedTerminal::setLayout(const TerminalLayout& layout)
{
    setReportDescriptor(kv3TerminalDescriptor(layout), layout.inputReportLength());
}

void SimulatedTerminal::setReportDescriptor(std::vector<uint8_t> descriptor, size_t inputReportLength)
{
    std::lock_guard lock(m_mutex);
    m_descriptor = std::move(descriptor);
    m_inputReportLength = inputReportLength;
}

void SimulatedTerminal::setAnswer(Request request, Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers[request] = std::move(answer);
}

void SimulatedTerminal::setAnswerToAll(std::optional<Answer> answer)
{
    std::lock_guard lock(m_mutex);
    m_answerToAll = std::move(answer);
}

void SimulatedTerminal::setTimeScale(double scale)
{
    std::lock_guard lock(m_mutex);
    m_timeScale = scale;
}

bool SimulatedTerminal::sendReport(std::vector<uint8_t> report, std::optional<size_t> length)
{
    std::lock_guard lock(m_mutex);
    const std::string key = terminalKeyLocked();
    return !key.empty() && sendLocked(key, shapeLocked(std::move(report), length));
}

std::vector<std::vector<uint8_t>> SimulatedTerminal::received() const
{
    std::lock_guard lock(m_mutex);
    return {m_received.begin(), m_received.end()};
}

size_t SimulatedTerminal::receivedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_receivedCount;
}

void SimulatedTerminal::clearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
    m_receivedCount = 0;
}

bool SimulatedTerminal::waitForReceived(size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_receivedCond.wait_for(lock, timeout, [&] { return m_receivedCount >= n; });
}

void SimulatedTerminal::unplug()
{
    {
        std::lock_guard lock(m_mutex);
        const auto it =
            std::find_if(m_devices.begin(), m_devices.end(), [](const Device& d) { return d.terminal; });
        if (it == m_devices.end())
            return;
        const std::string key = it->identity.key;
        m_devices.erase(it);
        // A hang-up rather than close(): the simulator's thread may be polling these
        // descriptors; it sees the hang-up too and closes them itself.
        for (const Connection& c : m_connections) {
            if (c.key == key)
                sim::packets::hangUp(c.fd);
        }
        std::erase_if(m_pending, [&](const Pending& p) { return p.key == key; });
    }
    notifyChange();
}

void SimulatedTerminal::plugIn()
{
    {
        std::lock_guard lock(m_mutex);
        if (!terminalKeyLocked().empty())
            return;
        m_devices.push_back({terminalIdentity(++m_plugCount), true});
    }
    notifyChange();
}

bool SimulatedTerminal::isPluggedIn() const
{
    return !terminalKey().empty();
}

std::string SimulatedTerminal::terminalKey() const
{
    std::lock_guard lock(m_mutex);
    return terminalKeyLocked();
}

std::string SimulatedTerminal::addDevice(DeviceIdentity identity)
{
    std::string key;
    {
        std::lock_guard lock(m_mutex);
        if (identity.key.empty())
            identity.key = kOtherKeyPrefix + std::to_string(++m_otherCount);
        key = identity.key;
        m_devices.push_back({std::move(identity), false});
    }
    notifyChange();
    return key;
}

void SimulatedTerminal::run()
{
    std::vector<uint8_t> buf(4096);
    for (;;) {
        std::vector<hid::waitio::PollFd> fds;
        std::vector<Connection> polled;
        std::optional<std::chrono::steady_clock::duration> timeout;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            const auto now = std::chrono::steady_clock::now();
            sendDueLocked(now);
            if (!m_pending.empty())
                timeout = m_pending.front().due - now;
            fds.push_back({m_wakeFd, hid::waitio::kReadable, 0});
            for (const Connection& c : m_connections)
                fds.push_back({c.fd, hid::waitio::kReadable, 0});
            polled = m_connections;
        }

        if (hid::waitio::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR)
                continue;
            qFatal("SimulatedTerminal: poll failed: %s", std::strerror(errno));
        }
        if (fds[0].revents & hid::waitio::kReadable)
            hid::waitio::drain(m_wakeFd);
        for (size_t i = 0; i < polled.size(); ++i) {
            const short revents = fds[i + 1].revents;
            const Connection& c = polled[i];
            if (revents & hid::waitio::kReadable) {
                const ssize_t n = sim::packets::receive(c.fd, buf.data(), buf.size(), false);
                if (n > 0) {
                    if (c.terminal)
                        handleOutput(c.key, std::vector<uint8_t>(buf.begin(), buf.begin() + n));
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    closeConnection(c.fd);
                }
            } else if (revents & (hid::waitio::kHangUp | hid::waitio::kError)) {
                closeConnection(c.fd);
            }
        }
    }
}

void SimulatedTerminal::wake()
{
    hid::waitio::signal(m_wakeFd);
}

void SimulatedTerminal::notifyChange()
{
    std::lock_guard lock(m_mutex);
    if (!m_onChange || !m_changeContext)
        return;
    // Always queued: the caller may be inside the watcher's own code, or on another thread.
    QMetaObject::invokeMethod(
        m_changeContext.get(), [onChange = m_onChange] { onChange(); }, Qt::QueuedConnection);
}

void SimulatedTerminal::closeConnection(int fd)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_connections, [fd](const Connection& c) { return c.fd == fd; });
    hid::waitio::close(fd);
}

void SimulatedTerminal::handleOutput(const std::string& key, std::vector<uint8_t> report)
{
    int count;
    {
        std::lock_guard lock(m_mutex);
        const Request request = requestOf(report);
        m_received.push_back(std::move(report));
        if (m_received.size() > kReceivedKept)
            m_received.pop_front();
        count = static_cast<int>(++m_receivedCount);

        const Answer* answer = nullptr;
        if (m_answerToAll) {
            answer = &*m_answerToAll;
        } else if (const auto it = m_answers.find(request); it != m_answers.end()) {
            answer = &it->second;
        }
        // A report that was still on its way when the terminal was unplugged gets no answer.
        if (answer && key == terminalKeyLocked()) {
            const auto scaled = [this](std::chrono::milliseconds d) {
                return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double, std::milli>(static_cast<double>(d.count()) * m_timeScale));
            };
            const auto now = std::chrono::steady_clock::now();
            const std::vector<uint8_t> reply = shapeLocked(answer->report, answer->length);
            const int group = m_answered[request]++ / answer->answersPerGroup;
            const int slower = std::max(0, group - answer->steadyGroups + 1);
            const auto delay =
                std::max(std::chrono::milliseconds(0),
                         answer->delay + slower * answer->slowing + (group % 3 - 1) * answer->wobble);
            for (int i = 0; i < answer->replies; ++i) {
                Pending p{now + scaled(delay + i * answer->interval), key, reply};
                const auto at = std::upper_bound(m_pending.begin(), m_pending.end(), p.due,
                                                 [](auto due, const Pending& q) { return due < q.due; });
                m_pending.insert(at, std::move(p));
            }
        }
    }
    m_receivedCond.notify_all();
    emit reportReceived(count);
}

void SimulatedTerminal::sendDueLocked(std::chrono::steady_clock::time_point now)
{
    auto it = m_pending.begin();
    for (; it != m_pending.end() && it->due <= now; ++it)
        sendLocked(it->key, it->report);
    m_pending.erase(m_pending.begin(), it);
}

std::vector<uint8_t> SimulatedTerminal::shapeLocked(std::vector<uint8_t> report,
                                                    std::optional<size_t> length) const
{
    report.resize(length ? *length : std::max(report.size(), m_inputReportLength));
    return report;
}

bool SimulatedTerminal::sendLocked(const std::string& key, const std::vector<uint8_t>& report)
{
    if (report.empty())
        return false;
    bool delivered = false;
    for (const Connection& c : m_connections) {
        if (c.key != key)
            continue;
        // Never wait for a host that does not read: a device drops what nobody takes.
        const ssize_t n = sim::packets::send(c.fd, report.data(), report.size(), false);
        delivered = delivered || n == static_cast<ssize_t>(report.size());
    }
    return delivered;
}

std::string SimulatedTerminal::terminalKeyLocked() const
{
    const auto it =
        std::find_if(m_devices.begin(), m_devices.end(), [](const Device& d) { return d.terminal; });
    return it == m_devices.end() ? std::string() : it->identity.key;
}

} // namespace hid
