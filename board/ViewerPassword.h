// SPDX-License-Identifier: GPL-3.0-or-later
// The one password a viewer gives for the board's pages (HTTP Basic; the user name is not
// checked). Only its SHA-256 is kept, and a given password is compared by digest in
// constant time, so neither its length nor its first wrong character shows in the time of
// an answer. Neither the password nor its digest is ever logged.
#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

namespace board {

class ViewerPassword
{
public:
    explicit ViewerPassword(const QByteArray& password);

    // The first line of a file (its line break not part of it); the reason when the file
    // cannot be read or its first line is empty.
    static std::variant<ViewerPassword, QString> fromFile(const QString& path);

    // Whether an Authorization header's value ("Basic " and base64 of "user:password")
    // carries the password.
    bool admits(const QByteArray& authorization) const;

private:
    QByteArray m_digest;
};

} // namespace board
