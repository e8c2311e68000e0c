// SPDX-License-Identifier: GPL-3.0-or-later
// The server's URI as the setting holds it, and the password file: what is taken from
// each, and what is refused without repeating a password.
#include "line/LineAddress.h"

#include "line/PasswordFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv3;

TEST(LineAddress, TheUrisPartsAndParameters)
{
    const auto full = parseLineAddress(QStringLiteral(
        "postgresql://st-1@line.example:6543/records?sslmode=verify-full&sslrootcert=/etc/kv3/ca.crt"));
    ASSERT_TRUE(full.ok()) << full.error().message.toStdString();
    EXPECT_EQ(full->host, QStringLiteral("line.example"));
    EXPECT_EQ(full->port, 6543);
    EXPECT_EQ(full->user, QStringLiteral("st-1"));
    EXPECT_EQ(full->databaseName(), QStringLiteral("records"));
    EXPECT_EQ(full->parameter(QStringLiteral("sslrootcert")), QStringLiteral("/etc/kv3/ca.crt"));

    const auto socket =
        parseLineAddress(QStringLiteral("postgres:///kv3?host=/tmp/pg%20sock&port=5433&user=a"));
    ASSERT_TRUE(socket.ok());
    EXPECT_EQ(socket->host, QStringLiteral("/tmp/pg sock"));
    EXPECT_EQ(socket->port, 5433);
    EXPECT_EQ(socket->userName(), QStringLiteral("a"));

    qputenv("PGUSER", "station-login");
    const auto bare = parseLineAddress(QStringLiteral("postgresql://server"));
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare->port, 5432);
    EXPECT_EQ(bare->userName(), QStringLiteral("station-login"));
    EXPECT_EQ(bare->databaseName(), QStringLiteral("station-login"));
    qunsetenv("PGUSER");
}

TEST(LineAddress, RefusedWithAMessageThatNeverShowsThePassword)
{
    const struct
    {
        QString uri;
        const char* reason;
    } cases[] = {
        {QStringLiteral("postgresql://st-1:s3cret-word@server/kv3"), "holds a password"},
        {QStringLiteral("postgresql://st-1@server/kv3?password=s3cret-word"), "holds a password"},
        {QStringLiteral("postgresql://server/kv3?sslpassword=s3cret-word"), ""},
        {QStringLiteral("mysql://server/kv3"), ""},
        {QStringLiteral("postgresql://server/kv3?port=s3cret-word"), ""},
        {QStringLiteral("postgresql://server/kv3?sslmode=require;x"), ""},
        {QStringLiteral("postgresql://a,b/kv3"), ""},
        {QStringLiteral(""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        const auto parsed = parseLineAddress(c.uri);
        ASSERT_FALSE(parsed.ok());
        const QString& message = parsed.error().message;
        EXPECT_FALSE(message.contains(QStringLiteral("s3cret")));
        EXPECT_TRUE(message.startsWith(QStringLiteral("The server address is not usable")));
        // The password is refused as one, not as some other fault of the address.
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
    }
}

TEST(PasswordFile, TheFirstMatchingLineWithWildcardsAndEscapes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pgpass"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# the line's server\n"
               "other:5432:kv3:st-1:not-this\n"
               "line.example:6543:kv3:st-1:p\\:w\\\\1\n"
               "*:*:*:st-2:second\r\n"
               "line.example:*:kv3:st-2:too-late\n"
               "localhost:5432:kv3:st-3:by-socket\n"
               "broken line\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));

    struct Case
    {
        const char* uri;
        std::optional<QString> password;
    };
    const Case cases[] = {
        {"postgresql://st-1@line.example:6543/kv3", QStringLiteral("p:w\\1")},
        {"postgresql://st-1@line.example:6544/kv3", std::nullopt},
        {"postgresql://st-2@line.example:6543/kv3", QStringLiteral("second")},
        {"postgresql:///kv3?user=st-3", QStringLiteral("by-socket")},
        {"postgresql://st-4@line.example/kv3", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString uri = QString::fromLatin1(c.uri);
        auto address =
            parseLineAddress(uri + (uri.contains(u'?') ? u'&' : u'?') + QStringLiteral("passfile=") + path);
        ASSERT_TRUE(address.ok()) << c.uri;
        const auto lookup = lookUpPassword(address.value());
        ASSERT_TRUE(lookup.ok()) << c.uri;
        EXPECT_TRUE(lookup->fileExists);
        EXPECT_EQ(lookup->password, c.password) << c.uri;
    }
}

TEST(PasswordFile, MissingIsNoPasswordAndReadableByOthersIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pgpass"));
    qputenv("PGPASSFILE", QFile::encodeName(path));
    const auto address = parseLineAddress(QStringLiteral("postgresql://st-1@server/kv3"));
    ASSERT_TRUE(address.ok());

    const auto missing = lookUpPassword(address.value());
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->fileExists);
    EXPECT_FALSE(missing->password);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("*:*:*:st-1:s3cret-word\n");
    file.close();
    for (auto extra : {QFile::ReadGroup, QFile::ReadOther}) {
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | extra));
        const auto exposed = lookUpPassword(address.value());
        ASSERT_FALSE(exposed.ok());
        EXPECT_TRUE(exposed.error().message.contains(QStringLiteral("the group or others may read it")));
        EXPECT_FALSE(exposed.error().message.contains(QStringLiteral("s3cret")));
    }
    qunsetenv("PGPASSFILE");
}
