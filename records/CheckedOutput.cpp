// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckedOutput.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileDevice>
#include <cerrno>
#include <cstring>

namespace kv3 {

CheckedOutput::CheckedOutput(QIODevice& target) : m_target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 CheckedOutput::writeData(const char* data, qint64 size)
{
    if (failed())
        return -1;
    errno = 0;
    if (m_target.write(data, size) != size) {
        fail();
        return -1;
    }
    return size;
}

bool CheckedOutput::finish()
{
    if (failed())
        return false;
    auto* file = qobject_cast<QFileDevice*>(&m_target);
    errno = 0;
    if (file && !file->flush())
        fail();
    return !failed();
}

// Taken at once, before anything else can change errno or the device's text. Where the
// system's file calls set no errno (Windows: Qt calls its API), the device's text is
// the system's words; failing both, what kind of failure Qt saw.
void CheckedOutput::fail()
{
    const int error = errno;
    if (error != 0) {
        m_reason = QString::fromLocal8Bit(std::strerror(error));
        return;
    }
    const QString device = m_target.errorString();
    if (!device.isEmpty() && device != QBuffer().errorString()) {
        m_reason = device;
        return;
    }
    auto* file = qobject_cast<QFileDevice*>(&m_target);
    const QFileDevice::FileError kind = file ? file->error() : QFileDevice::WriteError;
    m_reason = kind == QFileDevice::ResourceError
                   ? QCoreApplication::translate("records", "the disk is full")
                   : QCoreApplication::translate("records", "the device refused the data");
}

} // namespace kv3
