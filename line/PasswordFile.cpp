// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv3 {

namespace {

// The fields of one line, unescaped; fewer than five for a line that is not one.
QStringList fieldsOf(const QString& line)
{
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\\' && i + 1 < line.size()) {
            fields.last() += line[++i];
        } else if (c == u':' && fields.size() < 5) {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

bool matches(const QString& field, const QString& value)
{
    return field == u"*" || field == value;
}

// libpq's name for the host in the file: "localhost" for the default socket.
QString hostInFile(const LineAddress& address)
{
    if (address.host.isEmpty() || address.host == u"/var/run/postgresql" ||
        address.host == u"/run/postgresql")
        return QStringLiteral("localhost");
    return address.host;
}

} // namespace

QString passwordFilePath(const LineAddress& address)
{
    if (const QString given = address.parameter(QStringLiteral("passfile")); !given.isEmpty())
        return given;
    if (const QString variable = qEnvironmentVariable("PGPASSFILE"); !variable.isEmpty())
        return variable;
    return defaultPasswordFile();
}

StoreResult<PasswordLookup> lookUpPassword(const LineAddress& address)
{
    PasswordLookup lookup;
    lookup.file = passwordFilePath(address);
    const QString shown = QDir::toNativeSeparators(lookup.file);
    const QFileInfo info(lookup.file);
    lookup.fileExists = info.exists();
    if (!lookup.fileExists)
        return lookup;
    if (!info.isFile())
        return StoreError{StoreError::Kind::Refused,
                          QStringLiteral("The password file \"%1\" is not a plain file").arg(shown)};
    if (const QString exposure = passwordFileExposure(lookup.file); !exposure.isEmpty())
        return StoreError{StoreError::Kind::Refused,
                          QStringLiteral("The password file \"%1\" is not used: %2").arg(shown, exposure)};
    QFile file(lookup.file);
    if (!file.open(QIODevice::ReadOnly))
        return StoreError{
            StoreError::Kind::Refused,
            QStringLiteral("Cannot read the password file \"%1\": %2").arg(shown, file.errorString())};
    // A password file is a few lines; anything bigger is not one.
    constexpr qint64 kMostBytes = 1 << 20;
    const QString text = QString::fromUtf8(file.read(kMostBytes));
    const QString host = hostInFile(address);
    const QString port = QString::number(address.port);
    for (QStringView raw : QStringView(text).split(u'\n')) {
        QString line = raw.toString();
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = fieldsOf(line);
        if (fields.size() < 5)
            continue;
        if (matches(fields[0], host) && matches(fields[1], port) &&
            matches(fields[2], address.databaseName()) && matches(fields[3], address.userName())) {
            lookup.password = fields[4];
            break;
        }
    }
    return lookup;
}

} // namespace kv3
