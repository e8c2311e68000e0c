// How the reading thread waits for the next report of its channel, so that the main
// thread can end the wait at once: a poll on the channel's descriptor and a wake-up
// counter where the channel has a descriptor (hidraw, the simulated terminal, SimIo.h),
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
        Report,   // bytes holds the length of the report read into buf
        Again,    // nothing read after all; wait again
        Ended,    // the device went away, or reading failed for good
        Cancelled // cancel() was called
    };
    // Reading thread: blocks until one of the outcomes.
    Outcome next(uint8_t* buf, size_t len, size_t& bytes);
    // Any thread: ends the current wait, and every later one, with Cancelled.
    void cancel();

private:
    Outcome pollThenRead(uint8_t* buf, size_t len, size_t& bytes);
    Outcome waitingRead(uint8_t* buf, size_t len, size_t& bytes);

    DeviceChannel& m_channel;
    int m_wakeFd = -1; // only for a channel with a descriptor
};

} // namespace hid
