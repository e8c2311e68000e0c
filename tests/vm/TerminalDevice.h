// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal on the guest's kernel, driven by a line-based control channel so that
// a shell script can stage each scenario. One command per line on the control FIFO;
// every answer and every notice is one line on standard output:
//
//   plug                      plug in; notice "plugged /dev/hidrawN" once the node is there
//                             (with a serial number: only for a node whose HID_UNIQ is it,
//                             so that two terminals in one guest each tell their own)
//   unplug                    "unplugged"
//   delay MS                  readers answer MS ms after each request (a reader scanning)
//   card HEX8 [READS]         a card on the RFID reader for the next READS requests
//                             (default: until taken away), then taken away
//   nocard                    the card taken away
//   key HEX | key -           the iButton key touched to the reader; "-": none, silent
//   unplug-on KIND [MS]       unplug when the next KIND request comes (rfid, ibutton,
//                             track, display) instead of answering it; plug in again MS
//                             ms later
//   requests                  "requests N R1 R2 ...": every output report received since
//                             the last "requests", as LENGTH:HEX, the hex up to the
//                             last non-zero byte (the rest of the report is zeros)
//   quit                      unplug and end, "bye"
// Anything else, or a command that fails, answers "error TEXT". Commands other than
// plug, unplug, requests and quit answer "ok".
#pragma once

#include "DevicePort.h"
#include "Scheduler.h"
#include "TerminalReaders.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vmterminal {

class TerminalDevice
{
public:
    TerminalDevice(std::unique_ptr<DevicePort> port, size_t inputReportLength, int controlFd,
                   std::string serialNumber = {});
    ~TerminalDevice();
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    // Serves until "quit"; returns the exit status.
    int run();

private:
    void command(const std::string& line);
    void readControl();
    void readNodeNotices();
    bool isOwnNode(const std::string& node) const;
    void servicePort(short revents);
    void handleRequests(std::vector<Report> requests);
    void drainPort();
    void plug();
    void unplug();
    static void say(const std::string& line);

    std::unique_ptr<DevicePort> m_port;
    TerminalReaders m_readers;
    Scheduler m_scheduler;
    int m_controlFd;
    std::string m_serialNumber;
    int m_nodeWatch; // inotify on /dev: the hidraw node shows that the host took the device
    std::string m_controlBuffer;
    std::chrono::milliseconds m_delay{0};
    std::optional<std::string> m_unplugOn; // request kind
    std::chrono::milliseconds m_replugAfter{-1};
    std::vector<Report> m_received;
    bool m_quit = false;
};

} // namespace vmterminal
