// SPDX-License-Identifier: GPL-3.0-or-later
// One connection to the line's PostgreSQL server through Qt's PostgreSQL driver, and
// the one place where the server's and libpq's faults become StoreErrors with a
// message for the operator. The password comes from the password file only, and no
// message names it. A connection belongs to the thread that opened it.
//
// Time limits: connecting (the whole handshake, so a server that accepts and never
// answers fails after connectTimeout), each statement (the server ends it after
// statementTimeout), and a peer that stops acknowledging (TCP keep-alives and the
// user timeout end the connection after about statementTimeout).
#pragma once

#include "LineAddress.h"
#include "records/SqlConnection.h"

#include <chrono>
#include <memory>

namespace kv3 {

struct LineTimeLimits
{
    std::chrono::seconds connectTimeout{10}; // libpq counts whole seconds, at least 2
    std::chrono::milliseconds statementTimeout{30000};
};

class LineConnection : public SqlConnection
{
public:
    using Options = LineTimeLimits;

    static StoreResult<std::unique_ptr<LineConnection>> open(const LineAddress& address,
                                                             const Options& options = {});

    const LineAddress& address() const { return m_address; }
    // A quoted identifier ("role name") and a quoted literal, as the server escapes them.
    QString identifier(const QString& name) const;
    QString literal(const QString& text) const;

    // The fault behind a Qt SQL error, with what was being done ("send the runs").
    StoreError fault(const QSqlError& error, const QString& doing) const override;

private:
    // On a connection Qt has closed (the server ended it) nothing is run, and the fault
    // says the connection was lost, in place of Qt's warnings.
    StoreStatus unusable(const QString& doing) const override;
    StoreError lost(const QString& doing) const;
    LineConnection(LineAddress address, Options options);

    LineAddress m_address;
    Options m_options;
    QString m_passwordFile; // where the password was looked for
    bool m_passwordFileExists = false;
    bool m_hadPassword = false;
};

} // namespace kv3
