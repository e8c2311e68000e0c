// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardSettings.h"

#include "board/TlsFiles.h"
#include "records/RecordSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace {

constexpr quint16 kDefaultPort = 8080;
constexpr int kMostConnections = 100000;

BoardFailure usage(const QString& message)
{
    return {BoardExit::Usage, message};
}

} // namespace

kv3::CommandOptions boardOptions(BoardArguments& arguments)
{
    const auto value = [](QString& into, const QString& option, const QString& what) {
        return kv3::takeValue(into, QStringLiteral("%1 needs %2").arg(option, what));
    };
    const auto option = [&](const char* name, const char* valueName, const char* help, QString& into,
                            const char* what) {
        const QString optionName = QLatin1StringView(name);
        const QString needs = QStringLiteral("%1 needs %2").arg(optionName, QLatin1StringView(what));
        return kv3::CommandOption{optionName, QLatin1StringView(valueName), QString::fromUtf8(help),
                                  value(into, optionName, QLatin1StringView(what)), needs};
    };
    return kv3::CommandOptions({
        option("--listen", "ADDRESS",
               "the address to serve on (default: the setting\n"
               "board/listen, else 127.0.0.1, this PC only;\n"
               "0.0.0.0 serves the line's network)",
               arguments.listen, "an address"),
        option("--port", "N",
               "the port to serve on (default: the setting\n"
               "board/port, else 8080; 0: any free port, printed\n"
               "on standard output)",
               arguments.port, "a number"),
        option("--server", "URI",
               "the line's server, logging in as a viewer\n"
               "(default: the setting records/server); the\n"
               "password from ~/.pgpass or PGPASSFILE",
               arguments.server, "a URI"),
        option("--line", "NAME",
               "on a plant's server, the one line shown\n"
               "(default: the setting board/line, else every\n"
               "line whose runs the server holds)",
               arguments.line, "a line's name"),
        option("--tls-certificate", "FILE",
               "serves over TLS (https) with this certificate,\n"
               "PEM, with its chain (default: the setting\n"
               "board/tls-certificate); needs --tls-key",
               arguments.certificate, "a file"),
        option("--tls-key", "FILE",
               "the certificate's private key, PEM, unencrypted\n"
               "(default: the setting board/tls-key)",
               arguments.key, "a file"),
        option("--password-file", "FILE",
               "asks browsers for the password on this file's\n"
               "first line (HTTP Basic, any user name; default:\n"
               "the setting board/password-file, else the setting\n"
               "board/password, else none); over TLS or on the\n"
               "loopback address only",
               arguments.passwordFile, "a file"),
        option("--max-connections", "N",
               "the connections served at once, the pages' live\n"
               "streams among them (default: the setting\n"
               "board/max-connections, else 500)",
               arguments.maxConnections, "a number"),
        option("--settings", "FILE",
               "reads the settings from this INI file instead of\n"
               "the bench tool's (the service reads\n"
               "/etc/kv3-bench/board.conf)",
               arguments.settings, "a file"),
        {QStringLiteral("--help"), {}, QStringLiteral("shows this text"), {}, {}, false},
        {QStringLiteral("--version"), {}, QStringLiteral("shows the version"), {}, {}, false},
    });
}

std::variant<BoardSetup, BoardFailure> resolveBoardSetup(const BoardArguments& arguments)
{
    std::unique_ptr<QSettings> settings;
    if (!arguments.settings.isEmpty()) {
        if (!QFileInfo(arguments.settings).isFile() || !QFileInfo(arguments.settings).isReadable())
            return usage(QStringLiteral("cannot read the settings file \"%1\"").arg(arguments.settings));
        settings = std::make_unique<QSettings>(arguments.settings, QSettings::IniFormat);
    } else {
        settings = std::make_unique<QSettings>();
    }
    const auto given = [&](const QString& option, const char* key, const QString& fallback = {}) {
        return !option.isEmpty() ? option : settings->value(QLatin1StringView(key), fallback).toString();
    };

    BoardSetup setup;
    board::ServingOptions& serving = setup.serving;
    const QString listen = given(arguments.listen, "board/listen", QStringLiteral("127.0.0.1"));
    if (!serving.address.setAddress(listen))
        return usage(QStringLiteral("the listening address \"%1\" is no IP address").arg(listen));
    const QString portText = given(arguments.port, "board/port", QString::number(kDefaultPort));
    bool portOk = false;
    const uint port = portText.toUInt(&portOk);
    if (!portOk || port > 65535)
        return usage(QStringLiteral("the port \"%1\" is no number from 0 to 65535").arg(portText));
    serving.port = static_cast<quint16>(port);
    const QString most =
        given(arguments.maxConnections, "board/max-connections", QString::number(serving.caps.connections));
    bool mostOk = false;
    serving.caps.connections = most.toInt(&mostOk);
    if (!mostOk || serving.caps.connections < 1 || serving.caps.connections > kMostConnections)
        return usage(QStringLiteral("the connections \"%1\" are no number from 1 to %2")
                         .arg(most)
                         .arg(kMostConnections));

    const QString beat = settings->value(QStringLiteral("board/heartbeatInterval")).toString();
    bool beatOk = beat.isEmpty();
    const double beatSeconds = beat.isEmpty()
                                   ? static_cast<double>(kv3::kDefaultHeartbeatInterval.count()) / 1000
                                   : beat.toDouble(&beatOk);
    if (!beatOk || !(beatSeconds >= 0.01) || beatSeconds > 86400)
        return usage(QStringLiteral("the heartbeat interval \"%1\" (board/heartbeatInterval) is no number of"
                                    " seconds from 0.01 to 86400")
                         .arg(beat));
    setup.silentAfter = std::chrono::milliseconds(static_cast<qint64>(beatSeconds * 3000));

    const QString uri =
        !arguments.server.isEmpty() ? arguments.server : kv3::recordSettings(*settings).server;
    if (uri.isEmpty())
        return usage(QStringLiteral("no line's server: give --server URI or set records/server"));
    const kv3::StoreResult<kv3::LineAddress> line = kv3::parseLineAddress(uri);
    if (!line)
        return usage(line.error().message);
    setup.line = line.value();
    setup.line.line = given(arguments.line, "board/line");

    const QString certificate = given(arguments.certificate, "board/tls-certificate");
    const QString key = given(arguments.key, "board/tls-key");
    if (certificate.isEmpty() != key.isEmpty())
        return usage(certificate.isEmpty()
                         ? QStringLiteral("a TLS key needs its certificate (--tls-certificate)")
                         : QStringLiteral("a TLS certificate needs its key (--tls-key)"));
    const QString passwordFile = given(arguments.passwordFile, "board/password-file");
    const QString password =
        passwordFile.isEmpty() ? settings->value(QStringLiteral("board/password")).toString() : QString();
    if ((!passwordFile.isEmpty() || !password.isEmpty()) && certificate.isEmpty() &&
        !serving.address.isLoopback())
        return usage(
            QStringLiteral("a viewer's password would cross the network in the clear: serve over TLS "
                           "(--tls-certificate, --tls-key) or on the loopback address"));

    if (!certificate.isEmpty()) {
        auto tls = board::loadTls(certificate, key);
        if (const auto* error = std::get_if<QString>(&tls))
            return BoardFailure{BoardExit::FileUnusable, *error};
        serving.tls = std::get<QSslConfiguration>(tls);
    }
    if (!passwordFile.isEmpty()) {
        auto read = board::ViewerPassword::fromFile(passwordFile);
        if (const auto* error = std::get_if<QString>(&read))
            return BoardFailure{BoardExit::FileUnusable, *error};
        serving.password = std::get<board::ViewerPassword>(read);
    } else if (!password.isEmpty()) {
        serving.password = board::ViewerPassword(password.toUtf8());
    }
    return setup;
}
