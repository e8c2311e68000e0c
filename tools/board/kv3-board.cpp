// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-board: serves the line's board to browsers from the line's server, read-only.
// Its options, their settings and the exit statuses are in the option table and the help
// below (the manual page is made from that help).
#include "BoardSettings.h"
#include "base/CommandOptions.h"
#include "base/ProgramSettings.h"
#include "board/BoardServer.h"
#include "board/LineSession.h"
#include "board/StopSignals.h"
#include "tools/commandline/CommandLine.h"
#include "translations/Translation.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

QString usageText()
{
    BoardArguments arguments;
    return QStringLiteral("Usage: kv3-board ") + boardOptions(arguments).synopsis(17) +
           QStringLiteral("\n       kv3-board --help | --version\n");
}

QString helpText()
{
    BoardArguments arguments;
    return usageText() + QStringLiteral(R"(
The line's board: every station's last unit, verdict and yield today, live in
a browser, read from the line's server as a viewer. It prints the address it
serves on ("serving the line's board on http://127.0.0.1:8080/") and serves
until it is stopped (SIGTERM or Ctrl+C: the pages' streams are closed, and it
ends with 0).

Options:
)") + boardOptions(arguments).help() +
           QStringLiteral(R"(
Settings:
  Each option has a setting, read when the option is not given: board/listen,
  board/port, records/server, board/tls-certificate, board/tls-key,
  board/password-file (or board/password, the password itself) and
  board/max-connections; the bench tool's settings file
  (~/.config/kv3-bench/kv3-bench.conf), or the file --settings names (INI, as
  /etc/kv3-bench/board.conf for the service kv3-board.service).
  board/heartbeatInterval: the seconds between the stations' heartbeats (their
  records/heartbeatInterval, default 30); a station not heard from for three
  of them shows as not heard from.

Security:
  By default only this PC is served (127.0.0.1). A viewer's password (HTTP
  Basic) is taken only over TLS or on the loopback address, where it cannot be
  read on the network; a request without it gets 401 and nothing else. A
  connection over the cap gets 503, a request over 64 KiB 413.

Exit status:
  0  stopped by SIGTERM or SIGINT
  2  a usage error: an unknown option, an address or port that is none, no
     server given, a certificate without its key, a password over plain HTTP
     on the network
  3  the line's server cannot be used: no server answers, the password
     refused, no password for the role, records of an earlier version
  4  the address cannot be served on: the port in use, an address this PC
     does not have
  5  a file cannot be used: the TLS certificate or key unreadable, not PEM,
     or not each other's, the viewer's password file unreadable or empty
)");
}

int fail(BoardExit status, const QString& message)
{
    std::fputs(QStringLiteral("kv3-board: %1\n").arg(message).toUtf8().constData(), stderr);
    if (status == BoardExit::Usage && message.startsWith(QLatin1StringView("unknown")))
        std::fputs(usageText().toUtf8().constData(), stderr);
    return static_cast<int>(status);
}

QString servedAddress(const board::ServingOptions& serving, quint16 port)
{
    const QHostAddress& address = serving.address;
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + address.toString() + u']'
                             : address.toString();
    return QStringLiteral("%1://%2:%3/")
        .arg(serving.tls ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(port);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words += argumentText(argv[i]);
    if (const std::optional<int> answered = kv3::answerVersionOrHelp("kv3-board", words, helpText))
        return *answered;
    BoardArguments arguments;
    const kv3::OptionsRead read = boardOptions(arguments).read(words);
    if (const auto* error = std::get_if<QString>(&read))
        return fail(BoardExit::Usage, *error);
    if (const QStringList& rest = std::get<QStringList>(read); !rest.isEmpty())
        return fail(BoardExit::Usage, QStringLiteral("unknown argument %1").arg(rest.first()));

    QCoreApplication app(argc, argv);
    // The records' reasons as the window shows them, for the Chinese pages; the program's
    // own messages are not translated and stay English for logs.
    kv3::installTranslation(app);
    kv3::useBenchSettings();

    const std::variant<BoardSetup, BoardFailure> resolved = resolveBoardSetup(arguments);
    if (const auto* failure = std::get_if<BoardFailure>(&resolved))
        return fail(failure->status, failure->message);
    const BoardSetup& setup = std::get<BoardSetup>(resolved);

    board::StopSignals stopSignals;
    board::LineSession session(setup.line, {});
    if (auto error = session.open())
        return fail(BoardExit::ServerUnusable, error->message);

    board::BoardServer web(session);
    web.setSilentAfter(setup.silentAfter);
    if (auto why = web.listen(setup.serving))
        return fail(BoardExit::CannotListen, QStringLiteral("cannot serve on %1 port %2: %3")
                                                 .arg(setup.serving.address.toString())
                                                 .arg(setup.serving.port)
                                                 .arg(*why));
    QObject::connect(&stopSignals, &board::StopSignals::stopAsked, &web, &board::BoardServer::close);
    QObject::connect(&web, &board::BoardServer::closed, &app, &QCoreApplication::quit);
    kv3::writeStandardOutput(
        QStringLiteral("serving the line's board on %1\n").arg(servedAddress(setup.serving, web.port())));
    return app.exec();
}
