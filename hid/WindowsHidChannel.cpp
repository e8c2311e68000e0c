// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowsHidChannel.h"

#include <cerrno>

namespace hid {

WindowsHidChannel::WindowsHidChannel(HANDLE device, HANDLE checkedOut)
    : m_device(device), m_readDone(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_writeDone(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_cancel(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_checkedOut(checkedOut)
{
}

WindowsHidChannel::~WindowsHidChannel()
{
    CloseHandle(m_device);
    CloseHandle(m_readDone);
    CloseHandle(m_writeDone);
    CloseHandle(m_cancel);
    if (m_checkedOut) {
        ReleaseMutex(m_checkedOut);
        CloseHandle(m_checkedOut);
    }
}

void WindowsHidChannel::cancelRead()
{
    SetEvent(m_cancel);
}

ssize_t WindowsHidChannel::read(uint8_t* buf, size_t len)
{
    if (WaitForSingleObject(m_cancel, 0) == WAIT_OBJECT_0) {
        errno = ECANCELED;
        return -1;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = m_readDone;
    ResetEvent(m_readDone);
    DWORD got = 0;
    if (!ReadFile(m_device, buf, static_cast<DWORD>(len), nullptr, &overlapped)) {
        if (GetLastError() != ERROR_IO_PENDING) {
            errno = ENODEV;
            return -1;
        }
        const HANDLE events[2] = {m_readDone, m_cancel};
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
            // The read must be over before its buffer and OVERLAPPED go out of scope.
            CancelIoEx(m_device, &overlapped);
            GetOverlappedResult(m_device, &overlapped, &got, TRUE);
            errno = ECANCELED;
            return -1;
        }
    }
    if (!GetOverlappedResult(m_device, &overlapped, &got, TRUE)) {
        errno = GetLastError() == ERROR_OPERATION_ABORTED ? ECANCELED : ENODEV;
        return -1;
    }
    return static_cast<ssize_t>(got);
}

bool WindowsHidChannel::write(const uint8_t* report, size_t len)
{
    if (len == 0)
        return false;
    OVERLAPPED overlapped{};
    overlapped.hEvent = m_writeDone;
    ResetEvent(m_writeDone);
    DWORD written = 0;
    if (!WriteFile(m_device, report, static_cast<DWORD>(len), nullptr, &overlapped) &&
        GetLastError() != ERROR_IO_PENDING)
        return false;
    if (!GetOverlappedResult(m_device, &overlapped, &written, TRUE))
        return false;
    return written == len;
}

} // namespace hid
