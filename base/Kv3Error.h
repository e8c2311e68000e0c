// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's own error type: an operation that cannot go on raises it with a
// message for the operator; the window's handler dispatch shows it in the error box.
#pragma once

#include <QString>
#include <stdexcept>

namespace kv3 {

class Kv3Error : public std::runtime_error
{
public:
    explicit Kv3Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kv3
