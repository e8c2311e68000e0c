// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalDevice.h"

#include "SystemError.h"
#include "sim/SimulatedAnswer.h"

#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string_view>
#include <sys/inotify.h>
#include <unistd.h>

namespace vmterminal {

namespace {

const char* kindName(hid::Request request)
{
    switch (request) {
    case hid::Request::Rfid:
        return "rfid";
    case hid::Request::Ibutton:
        return "ibutton";
    case hid::Request::Track1:
    case hid::Request::Track2:
    case hid::Request::Track3:
        return "track";
    case hid::Request::Display:
        return "display";
    case hid::Request::Other:
        break;
    }
    return "other";
}

std::optional<Report> parseHex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    Report bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(std::string(text.substr(i, 2)).c_str(), "%2x", &value) != 1)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

// LENGTH:HEX with the hex up to the last non-zero byte: a 41-byte request stays short
// to read and compare, and still says every byte.
std::string reportText(const Report& report)
{
    size_t used = report.size();
    while (used > 0 && report[used - 1] == 0)
        --used;
    std::string text = std::to_string(report.size()) + ":";
    char byte[3];
    for (size_t i = 0; i < used; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", report[i]);
        text += byte;
    }
    return text;
}

// The serial number string as the HID device's uevent names it (HID_UNIQ, for uhid and
// usbhid alike) or as the USB device above it does; sysfs has both before devtmpfs
// makes the node.
bool hasSerialNumber(const std::string& node, const std::string& serial)
{
    const std::string device = "/sys/class/hidraw/" + node + "/device";
    std::ifstream uevent(device + "/uevent");
    std::string line;
    while (std::getline(uevent, line))
        if (line == "HID_UNIQ=" + serial)
            return true;
    std::ifstream usbSerial(device + "/../../serial");
    return std::getline(usbSerial, line) && line == serial;
}

std::optional<int> parseCount(const std::string& text)
{
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used != text.size() || value < 0)
            return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

TerminalDevice::TerminalDevice(std::unique_ptr<DevicePort> port, size_t inputReportLength, int controlFd,
                               std::string serialNumber)
    : m_port(std::move(port)), m_readers(inputReportLength), m_controlFd(controlFd),
      m_serialNumber(std::move(serialNumber))
{
    m_nodeWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_nodeWatch < 0 || ::inotify_add_watch(m_nodeWatch, "/dev", IN_CREATE) < 0)
        throw systemError("inotify on /dev");
    m_readers.swipeTracks({"%B1234567890123456^GUEST/CARD HOLDER^2512101000000000000?",
                           ";1234567890123456=25121010000000000000?",
                           ";011234567890123456==000000000000000000000000000000000000?"});
}

TerminalDevice::~TerminalDevice()
{
    ::close(m_nodeWatch);
}

void TerminalDevice::say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int TerminalDevice::run()
{
    while (!m_quit) {
        pollfd fds[4] = {{m_controlFd, POLLIN, 0},
                         {m_scheduler.pollFd(), POLLIN, 0},
                         {m_nodeWatch, POLLIN, 0},
                         {m_port->pollFd(), m_port->pollEvents(), 0}};
        if (::poll(fds, 4, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw systemError("poll");
        }
        if (fds[3].revents)
            servicePort(fds[3].revents);
        if (fds[1].revents)
            m_scheduler.runDue();
        if (fds[2].revents)
            readNodeNotices();
        if (fds[0].revents)
            readControl();
    }
    return 0;
}

void TerminalDevice::servicePort(short revents)
{
    std::vector<Report> requests;
    m_port->service(revents, requests);
    handleRequests(std::move(requests));
}

void TerminalDevice::drainPort()
{
    pollfd fd{m_port->pollFd(), m_port->pollEvents(), 0};
    if (fd.fd >= 0 && ::poll(&fd, 1, 0) > 0)
        servicePort(fd.revents);
}

void TerminalDevice::handleRequests(std::vector<Report> requests)
{
    for (Report& request : requests) {
        m_received.push_back(request);
        if (m_unplugOn && *m_unplugOn == kindName(hid::requestOf(request))) {
            m_unplugOn.reset();
            unplug();
            if (m_replugAfter.count() >= 0)
                m_scheduler.after(m_replugAfter, [this] {
                    try {
                        plug();
                    } catch (const std::exception& error) {
                        say(std::string("error ") + error.what());
                    }
                });
            return; // the rest went with the device
        }
        if (auto reply = m_readers.answer(request))
            m_scheduler.after(m_delay, [this, reply = std::move(*reply)] { m_port->send(reply); });
    }
}

bool TerminalDevice::isOwnNode(const std::string& node) const
{
    return m_port->mayOwnNode(node) && (m_serialNumber.empty() || hasSerialNumber(node, m_serialNumber));
}

void TerminalDevice::readNodeNotices()
{
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = ::read(m_nodeWatch, buffer, sizeof buffer)) > 0) {
        for (ssize_t pos = 0; pos < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + pos);
            if (event->len > 0 && std::string_view(event->name).starts_with("hidraw") &&
                isOwnNode(event->name))
                say(std::string("plugged /dev/") + event->name);
            pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

void TerminalDevice::readControl()
{
    char buffer[4096];
    const ssize_t n = ::read(m_controlFd, buffer, sizeof buffer);
    if (n <= 0)
        return;
    m_controlBuffer.append(buffer, static_cast<size_t>(n));
    size_t eol;
    while (!m_quit && (eol = m_controlBuffer.find('\n')) != std::string::npos) {
        const std::string line = m_controlBuffer.substr(0, eol);
        m_controlBuffer.erase(0, eol + 1);
        try {
            command(line);
        } catch (const std::exception& error) {
            say(std::string("error ") + error.what());
        }
    }
}

void TerminalDevice::plug()
{
    m_port->plug();
}

void TerminalDevice::unplug()
{
    m_scheduler.clear(); // answers still to come went with the device
    m_port->unplug();
    say("unplugged");
}

void TerminalDevice::command(const std::string& line)
{
    std::istringstream in(line);
    std::string verb, first, second;
    in >> verb >> first >> second;
    if (verb == "plug") {
        plug();
    } else if (verb == "unplug") {
        unplug();
    } else if (verb == "delay" && parseCount(first)) {
        m_delay = std::chrono::milliseconds(*parseCount(first));
        say("ok");
    } else if (verb == "card" && parseHex(first) && parseHex(first)->size() == 4) {
        const Report card = *parseHex(first);
        const std::optional<int> reads = second.empty() ? std::optional<int>(-1) : parseCount(second);
        if (!reads) {
            say("error card: READS must be a whole number");
            return;
        }
        m_readers.presentCard({card[0], card[1], card[2], card[3]}, *reads);
        say("ok");
    } else if (verb == "nocard") {
        m_readers.takeCardAway();
        say("ok");
    } else if (verb == "key" && (first == "-" || (parseHex(first) && !parseHex(first)->empty()))) {
        m_readers.presentKey(first == "-" ? Report{} : *parseHex(first));
        say("ok");
    } else if (verb == "unplug-on" && !first.empty()) {
        m_unplugOn = first;
        m_replugAfter = std::chrono::milliseconds(second.empty() ? -1 : parseCount(second).value_or(-1));
        say("ok");
    } else if (verb == "requests") {
        drainPort(); // what the host wrote before asking is counted
        std::string text = "requests " + std::to_string(m_received.size());
        for (const Report& report : m_received)
            text += " " + reportText(report);
        m_received.clear();
        say(text);
    } else if (verb == "quit") {
        m_port->unplug();
        m_quit = true;
        say("bye");
    } else {
        say("error unknown command: " + line);
    }
}

} // namespace vmterminal
