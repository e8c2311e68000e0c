// SPDX-License-Identifier: GPL-3.0-or-later
#include "UhidPort.h"

#include "SystemError.h"

#include <algorithm>
#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

namespace vmterminal {

namespace {

constexpr uint16_t kBusUsb = 0x03;
constexpr uint32_t kVendorId = 0x0483;
constexpr uint32_t kProductId = 0x5840;

void writeEvent(int fd, const uhid_event& event)
{
    ssize_t n;
    do {
        n = ::write(fd, &event, sizeof event);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof event))
        throw systemError("uhid write");
}

// The terminal has no feature reports to give or take.
void refuseReportRequest(int fd, uint32_t replyType, uint32_t id)
{
    uhid_event reply{};
    reply.type = replyType;
    if (replyType == UHID_GET_REPORT_REPLY) {
        reply.u.get_report_reply.id = id;
        reply.u.get_report_reply.err = EIO;
    } else {
        reply.u.set_report_reply.id = id;
        reply.u.set_report_reply.err = EIO;
    }
    writeEvent(fd, reply);
}

} // namespace

UhidPort::UhidPort(std::string name, Report descriptor, std::string serial)
    : m_name(std::move(name)), m_serial(std::move(serial)), m_descriptor(std::move(descriptor))
{
    m_fd = ::open("/dev/uhid", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throw systemError("/dev/uhid");
    if (m_descriptor.size() > HID_MAX_DESCRIPTOR_SIZE)
        throw std::runtime_error("report descriptor longer than the kernel takes");
}

UhidPort::~UhidPort()
{
    ::close(m_fd); // destroys the device if it is still there
}

void UhidPort::plug()
{
    if (m_plugged)
        return;
    uhid_event event{};
    event.type = UHID_CREATE2;
    auto& create = event.u.create2;
    std::copy_n(m_name.begin(), std::min(m_name.size(), sizeof create.name - 1), create.name);
    std::copy_n(m_serial.begin(), std::min(m_serial.size(), sizeof create.uniq - 1), create.uniq);
    create.rd_size = static_cast<uint16_t>(m_descriptor.size());
    create.bus = kBusUsb;
    create.vendor = kVendorId;
    create.product = kProductId;
    std::copy(m_descriptor.begin(), m_descriptor.end(), create.rd_data);
    writeEvent(m_fd, event);
    m_plugged = true;
}

void UhidPort::unplug()
{
    if (!m_plugged)
        return;
    uhid_event event{};
    event.type = UHID_DESTROY;
    writeEvent(m_fd, event);
    m_plugged = false;
}

short UhidPort::pollEvents() const
{
    return POLLIN;
}

void UhidPort::service(short revents, std::vector<Report>& received)
{
    if (!(revents & POLLIN))
        return;
    for (;;) {
        uhid_event event{};
        const ssize_t n = ::read(m_fd, &event, sizeof event);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n < static_cast<ssize_t>(sizeof event.type))
            throw systemError("uhid read", n < 0 ? errno : EIO);
        switch (event.type) {
        case UHID_OUTPUT: {
            const auto& output = event.u.output;
            const size_t size = std::min<size_t>(output.size, sizeof output.data);
            received.emplace_back(output.data, output.data + size);
            break;
        }
        case UHID_GET_REPORT:
            refuseReportRequest(m_fd, UHID_GET_REPORT_REPLY, event.u.get_report.id);
            break;
        case UHID_SET_REPORT:
            refuseReportRequest(m_fd, UHID_SET_REPORT_REPLY, event.u.set_report.id);
            break;
        default: // START, STOP, OPEN, CLOSE: nothing to do
            break;
        }
    }
}

void UhidPort::send(const Report& report)
{
    if (!m_plugged)
        return;
    uhid_event event{};
    event.type = UHID_INPUT2;
    const size_t size = std::min(report.size(), sizeof event.u.input2.data);
    event.u.input2.size = static_cast<uint16_t>(size);
    std::copy_n(report.begin(), size, event.u.input2.data);
    writeEvent(m_fd, event);
}

} // namespace vmterminal
