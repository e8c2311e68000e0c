// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandOutput.h"

namespace station {

CommandOutput::CommandOutput(std::FILE* out) : m_output(out)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 CommandOutput::writeData(const char* data, qint64 size)
{
    if (m_output.write(QByteArray::fromRawData(data, size)))
        return size;
    setErrorString(m_output.reason());
    return -1;
}

} // namespace station
