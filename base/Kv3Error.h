// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's own error type: an operation that cannot go on raises it with a
// message for the operator; the window's handler dispatch shows it in the error box.
#pragma once

#include <QString>
#include <stdexcept>

namespace kv3 {

// What an error says about the station, for its record: a run that ends on NotReady
// (the terminal or a printer is missing, or there but refused to us) was never a test
// of the unit; any other error ends it as an error.
enum class ErrorKind
{
    Failure,
    NotReady,
};

class Kv3Error : public std::runtime_error
{
public:
    explicit Kv3Error(const QString& message, ErrorKind kind = ErrorKind::Failure)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind)
    {
    }
    const QString& message() const { return m_message; }
    ErrorKind kind() const { return m_kind; }

private:
    QString m_message;
    ErrorKind m_kind;
};

} // namespace kv3
