// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-board: serves the line's board to browsers from the line's server, read-only.
// "kv3-board [--listen ADDRESS] [--port N] [--server URI]"; without them, the settings
// board/listen (default 127.0.0.1), board/port (default 8080) and records/server, the
// password from the password file as every program of the line reads it;
// board/heartbeatInterval (default 30 s) says when a station counts as not heard from.
// Exit statuses: 2 a usage error, 3 the line's server cannot be used (unreachable, a
// password refused, records not set up for the board), 4 the address cannot be listened
// on (the port in use).
#include "base/CommandOptions.h"
#include "base/ProgramSettings.h"
#include "base/Version.h"
#include "board/BoardServer.h"
#include "board/LineSession.h"
#include "line/LineAddress.h"
#include "records/RecordSettings.h"
#include "tools/commandline/CommandLine.h"
#include "translations/Translation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QSettings>
#include <cstdio>

namespace {

const QString kListenKey = QStringLiteral("board/listen");
const QString kPortKey = QStringLiteral("board/port");
// Seconds between the stations' heartbeats (their records/heartbeatInterval): a station
// not heard from for three of them is shown so.
const QString kHeartbeatIntervalKey = QStringLiteral("board/heartbeatInterval");
constexpr quint16 kDefaultPort = 8080;

enum Exit
{
    Usage = 2,
    ServerUnusable = 3,
    CannotListen = 4
};

int fail(int status, const QString& message)
{
    std::fputs(QStringLiteral("kv3-board: %1\n").arg(message).toUtf8().constData(), stderr);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The records' reasons as the window shows them, for the Chinese pages; the program's
    // own messages are not translated and stay English for logs.
    kv3::installTranslation(app);
    QCoreApplication::setOrganizationName(QStringLiteral("kv3-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kv3-bench"));
    kv3::useSettingsBesideProgram(QCoreApplication::applicationDirPath());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The line's board: every station's last unit, verdict and yield today, live in a "
                       "browser, read from the line's server."));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("the address to serve on (default: the setting board/listen, else 127.0.0.1; "
                       "0.0.0.0 serves the line's network)"),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("the port to serve on (default: the setting board/port, else %1; 0: any free port, "
                       "printed on standard output)")
            .arg(kDefaultPort),
        QStringLiteral("N"));
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QStringLiteral("the line's server, logging in as a viewer (default: the setting records/server); "
                       "the password from ~/.pgpass or PGPASSFILE"),
        QStringLiteral("URI"));
    parser.addOptions({listenOption, portOption, serverOption});
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("shows the version"));
    parser.addOption(versionOption);

    QStringList arguments{QStringLiteral("kv3-board")};
    for (int i = 1; i < argc; ++i)
        arguments += argumentText(argv[i]);
    if (!parser.parse(arguments))
        return fail(Usage, parser.errorText());
    if (parser.isSet(helpOption)) {
        kv3::writeStandardOutput(parser.helpText());
        return 0;
    }
    if (parser.isSet(versionOption)) {
        kv3::writeStandardOutput(kv3::versionText(QStringLiteral("kv3-board")));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(Usage, QStringLiteral("unknown argument %1").arg(parser.positionalArguments().first()));

    const QSettings settings;
    const QString listenText = parser.isSet(listenOption)
                                   ? parser.value(listenOption)
                                   : settings.value(kListenKey, QStringLiteral("127.0.0.1")).toString();
    QHostAddress address;
    if (!address.setAddress(listenText))
        return fail(Usage, QStringLiteral("the listening address \"%1\" is no IP address").arg(listenText));
    const QString portText = parser.isSet(portOption) ? parser.value(portOption)
                                                      : settings.value(kPortKey, kDefaultPort).toString();
    bool portOk = false;
    const uint port = portText.toUInt(&portOk);
    if (!portOk || port > 65535)
        return fail(Usage, QStringLiteral("the port \"%1\" is no number from 0 to 65535").arg(portText));
    const QString uri =
        parser.isSet(serverOption) ? parser.value(serverOption) : kv3::recordSettings(settings).server;
    if (uri.isEmpty())
        return fail(Usage, QStringLiteral("no line's server: give --server URI or set records/server"));
    const kv3::StoreResult<kv3::LineAddress> line = kv3::parseLineAddress(uri);
    if (!line)
        return fail(Usage, line.error().message);

    bool intervalOk = false;
    const double interval =
        settings.value(kHeartbeatIntervalKey, kv3::kDefaultHeartbeatInterval.count() / 1000.0)
            .toDouble(&intervalOk);
    if (!intervalOk || !(interval >= 0.01) || interval > 86400)
        return fail(Usage, QStringLiteral("the setting %1 \"%2\" is no number of seconds above 0")
                               .arg(kHeartbeatIntervalKey, settings.value(kHeartbeatIntervalKey).toString()));

    board::LineSession session(line.value(), {});
    if (auto error = session.open())
        return fail(ServerUnusable, error->message);

    board::BoardServer web(session);
    web.setSilentAfter(std::chrono::milliseconds(static_cast<qint64>(interval * 3000)));
    if (auto why = web.listen(address, static_cast<quint16>(port)))
        return fail(
            CannotListen,
            QStringLiteral("cannot serve on %1 port %2: %3").arg(address.toString()).arg(port).arg(*why));
    kv3::writeStandardOutput(QStringLiteral("serving the line's board on http://%1:%2/\n")
                                 .arg(address.protocol() == QAbstractSocket::IPv6Protocol
                                          ? u'[' + address.toString() + u']'
                                          : address.toString())
                                 .arg(web.port()));
    return app.exec();
}
