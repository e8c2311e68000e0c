// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewerPassword.h"

#include <QCryptographicHash>
#include <QFile>

namespace board {

namespace {

QByteArray digestOf(const QByteArray& password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Sha256);
}

// Equal digests, looking at every byte whatever differs first.
bool sameDigest(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

ViewerPassword::ViewerPassword(const QByteArray& password) : m_digest(digestOf(password))
{
}

std::variant<ViewerPassword, QString> ViewerPassword::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the viewer's password file \"%1\": %2")
            .arg(path, file.errorString());
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return QStringLiteral("the viewer's password file \"%1\" has no password on its first line")
            .arg(path);
    return ViewerPassword(line);
}

bool ViewerPassword::admits(const QByteArray& authorization) const
{
    const QByteArray value = authorization.trimmed();
    const qsizetype space = value.indexOf(' ');
    if (space < 0 || value.left(space).compare("Basic", Qt::CaseInsensitive) != 0)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(value.mid(space + 1).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const qsizetype colon = decoded.decoded.indexOf(':');
    if (colon < 0)
        return false;
    return sameDigest(digestOf(decoded.decoded.mid(colon + 1)), m_digest);
}

} // namespace board
