// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultOutput.h"

#include <cerrno>
#include <cstring>

namespace station {

bool ResultOutput::write(const QByteArray& bytes)
{
    if (m_error != 0)
        return false;
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_out);
    if (written != static_cast<size_t>(bytes.size()) || std::fflush(m_out) != 0) {
        m_error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

QString ResultOutput::reason() const
{
    return QString::fromLocal8Bit(std::strerror(m_error));
}

} // namespace station
