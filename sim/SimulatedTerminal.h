// SPDX-License-Identifier: GPL-3.0-or-later
// A backend that offers one simulated KV3 terminal endpoint (and, for lookup tests,
// other devices that never answer). It behaves like the terminal on the wire: the
// host polls a real descriptor, every report keeps its boundaries, the terminal
// answers its requests after a delay the test chooses, and it can be unplugged and
// plugged in again. Used by the tests and by the tool's demo mode.
//
// Every member may be called from any thread at any time unless it says otherwise.
#pragma once

#include "Kv3Descriptor.h"
#include "SimulatedAnswer.h"
#include "hid/Backend.h"

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hid {

class SimulatedTerminal : public QObject, public Backend
{
    Q_OBJECT
public:
    // The terminal starts plugged in unless told otherwise, so that a test can add
    // other devices ahead of it in the list and plug it in afterwards.
    explicit SimulatedTerminal(bool pluggedIn = true);
    ~SimulatedTerminal() override;

    // Backend. enumerate() lists the devices in the order they arrived. open() gives
    // each caller its own connection; the terminal sends every input report to all
    // connections open at that moment and drops it when none is, as a device does
    // for a host that is not reading.
    std::vector<DeviceIdentity> enumerate() override;
    std::unique_ptr<DeviceChannel> open(const DeviceIdentity& device) override;
    // onChange is posted to the thread that calls this, after each unplug(),
    // plugIn() and addDevice().
    void startWatching(std::function<void()> onChange) override;

    // The terminal's identity as the next enumerate() reports it (a controller reads
    // it when the device enters its list). nullopt makes the product string unreadable.
    void setProductName(std::optional<std::u16string> name);
    void setLayout(const TerminalLayout& layout);
    // Any descriptor; answers without a length are zero-padded to inputReportLength.
    void setReportDescriptor(std::vector<uint8_t> descriptor, size_t inputReportLength);

    // The model, read when a request arrives. An answer set for all requests takes
    // precedence over the per-request ones; a request without an answer gets none.
    void setAnswer(Request request, Answer answer);
    void setAnswerToAll(std::optional<Answer> answer);
    // Multiplies every delay and interval of the requests that arrive from now on.
    void setTimeScale(double scale);

    // Sends one unsolicited input report now, zero-padded to the input report length
    // unless a length is given. False when no connection is open.
    bool sendReport(std::vector<uint8_t> report, std::optional<size_t> length = std::nullopt);

    // The output reports the terminal received, in order, across plug-ins: the newest
    // kReceivedKept of them, so that a terminal left running (the demo mode, for days)
    // does not grow without end. Reports written to the other devices are not kept.
    static constexpr size_t kReceivedKept = 4096;
    std::vector<std::vector<uint8_t>> received() const;
    // How many the terminal received in all since the start or the last clear.
    size_t receivedCount() const;
    void clearReceived();
    // Blocks the calling thread until at least n reports have been received; false
    // at the time-out. Never call it where the host's reading needs this thread
    // (a GUI test waits with its event loop instead).
    bool waitForReceived(size_t n, std::chrono::milliseconds timeout) const;

    // Every open connection hangs up (the host's poll sees POLLHUP, its reads reach
    // the end, its writes fail), the terminal leaves the list and its pending answers
    // are dropped. Nothing happens when it is unplugged already.
    void unplug();
    // Plugs the terminal in again under a new key, at the end of the list.
    void plugIn();
    bool isPluggedIn() const;
    // The terminal's key while plugged in ("sim:kv3:N"), empty otherwise.
    std::string terminalKey() const;

    // Appends another device that accepts writes and never answers. An empty key
    // gets one ("sim:other:N"). Returns the key.
    std::string addDevice(DeviceIdentity identity);

signals:
    // Emitted on the simulator's own thread after each output report is recorded;
    // count is the number received so far. Receivers on the main thread get it queued.
    void reportReceived(int count);

private:
    struct Device
    {
        DeviceIdentity identity; // the terminal's name and descriptor are filled in by enumerate()
        bool terminal = false;
    };
    // One open() of a device: the simulator's end of its socket pair.
    struct Connection
    {
        int fd = -1;
        std::string key;
        bool terminal = false;
    };
    struct Pending
    {
        std::chrono::steady_clock::time_point due;
        std::string key;
        std::vector<uint8_t> report;
    };

    void run();
    void wake();
    void notifyChange();
    void closeConnection(int fd);
    void handleOutput(const std::string& key, std::vector<uint8_t> report);
    void sendDueLocked(std::chrono::steady_clock::time_point now);
    std::vector<uint8_t> shapeLocked(std::vector<uint8_t> report, std::optional<size_t> length) const;
    bool sendLocked(const std::string& key, const std::vector<uint8_t>& report);
    std::string terminalKeyLocked() const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_receivedCond;
    std::vector<Device> m_devices;               // in list order
    std::vector<Connection> m_connections;       // closed only by the simulator's thread
    std::deque<std::vector<uint8_t>> m_received; // the newest kReceivedKept
    size_t m_receivedCount = 0;
    std::map<Request, Answer> m_answers;
    std::optional<Answer> m_answerToAll;
    std::map<Request, int> m_answered; // answers given so far, for a slowing answer
    std::vector<Pending> m_pending;    // ordered by due time
    double m_timeScale = 1.0;

    std::u16string m_productName = kKv3ProductName;
    bool m_productNameReadable = true;
    std::vector<uint8_t> m_descriptor;
    size_t m_inputReportLength = 0;
    int m_plugCount = 0;
    int m_otherCount = 0;

    std::function<void()> m_onChange;
    std::unique_ptr<QObject> m_changeContext; // lives on the thread that started watching

    int m_wakeFd = -1;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace hid
