// SPDX-License-Identifier: GPL-3.0-or-later
// A command's standard output as a QIODevice, every write checked through ResultOutput,
// so that history or an export that could not all be written (a full disk, a closed
// output) ends with the system's reason and exit status 2, as the runs' results do.
#pragma once

#include "ResultOutput.h"

#include <QIODevice>

namespace station {

class CommandOutput : public QIODevice
{
public:
    explicit CommandOutput(std::FILE* out);

    bool failed() const { return m_output.failed(); }
    QString reason() const { return m_output.reason(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    ResultOutput m_output;
};

} // namespace station
