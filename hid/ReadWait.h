// SPDX-License-Identifier: GPL-3.0-or-later
// How the reading thread waits for the next report of its channel, so that the main
// thread can end the wait at once: a poll on the channel's descriptor and a wake-up
// counter where the channel has a descriptor (hidraw, the simulated terminal; WaitIo.h),
// else the channel's own read, which cancelRead() ends (Windows HID handles).
#pragma once

#include "Backend.h"

#include <cstddef>
#include <cstdint>

namespace hid {

class ReadWait
{
public:
    explicit ReadWait(DeviceChannel& channel);
    ~ReadWait();
    ReadWait(const ReadWait&) = delete;
    ReadWait& operator=(const ReadWait&) = delete;

    enum class Outcome
    {
        Ready,    // wait(): a report can be read
        Report,   // read(): bytes holds the length of the report read into buf
        Again,    // nothing to read after all; wait again
        Ended,    // the device went away, or reading failed for good
        Cancelled // cancel() was called
    };
    // Reading thread: blocks until a report can be read (Ready) or another outcome.
    // Where the channel has no descriptor the wait is the read itself, so this gives
    // Ready at once.
    Outcome wait();
    // Reading thread, after Ready: reads the report.
    Outcome read(uint8_t* buf, size_t len, size_t& bytes);
    // Any thread: ends the current wait, and every later one, with Cancelled.
    void cancel();

private:
    DeviceChannel& m_channel;
    int m_wakeFd = -1;      // only for a channel with a descriptor
    short m_lastEvents = 0; // of the channel's descriptor, at the last wait
};

} // namespace hid
