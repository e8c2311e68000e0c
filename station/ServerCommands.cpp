// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerCommands.h"

#include "ServerConnection.h"
#include "base/CommandOptions.h"
#include "line/LineConnection.h"
#include "line/LineIdentity.h"
#include "line/PlantSetup.h"
#include "line/ServerSchema.h"

#include <QIODevice>
#include <QRandomGenerator>

namespace station {

namespace {

void write(QIODevice& device, const QString& text)
{
    device.write(text.toUtf8());
}

// 24 letters and digits from the system's random source: about 143 bits.
QString newPassword()
{
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 24; ++i)
        password += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet) - 1)]);
    return password;
}

QString passFileField(QString value)
{
    return value.replace(u'\\', QStringLiteral("\\\\")).replace(u':', QStringLiteral("\\:"));
}

kv3::CommandOptions serverSetupOptions(ServerSetupArguments& arguments)
{
    return kv3::CommandOptions({
        {QStringLiteral("--line"),
         QStringLiteral("NAME"),
         {},
         kv3::takeValue(arguments.line, QStringLiteral("--line needs the line's name")),
         QStringLiteral("--line needs the line's name")},
    });
}

} // namespace

QString serverSetupUsage()
{
    ServerSetupArguments arguments;
    return QStringLiteral("Usage: kv3-test server-setup URI ") +
           serverSetupOptions(arguments).synopsis(0, 200) + u'\n';
}

QString addStationUsage()
{
    return QStringLiteral("Usage: kv3-test server-add-station URI NAME\n");
}

std::variant<ServerSetupArguments, UsageError> parseServerSetupArguments(const QStringList& words)
{
    ServerSetupArguments arguments;
    const kv3::OptionsRead read = serverSetupOptions(arguments).read(words);
    if (const auto* problem = std::get_if<QString>(&read))
        return UsageError{*problem};
    const QStringList& rest = std::get<QStringList>(read);
    if (rest.size() != 1)
        return UsageError{QStringLiteral("server-setup needs the server's URI, and nothing else")};
    arguments.uri = rest.first();
    if (!arguments.line.isEmpty()) {
        if (const QString problem = kv3::lineNameProblem(arguments.line); !problem.isEmpty())
            return UsageError{problem};
    }
    return arguments;
}

std::variant<AddStationArguments, UsageError> parseAddStationArguments(const QStringList& words)
{
    if (words.size() != 2 || words[0].startsWith(QStringLiteral("--")))
        return UsageError{QStringLiteral("server-add-station needs the server's URI and the station's name")};
    return AddStationArguments{words[0], words[1]};
}

int runServerSetup(const ServerSetupArguments& arguments, QIODevice& out, QIODevice& err)
{
    auto connection = connectToServer(arguments.uri, err);
    if (!connection)
        return 2;
    const auto done = kv3::setUpReceivingServer(*connection, arguments.line);
    if (!done) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(done.error().message));
        return 2;
    }
    write(out,
          QStringLiteral("The records on %1: %2. Stations log in as roles of %3 (server-add-station), "
                         "viewers as roles of %4.\n")
              .arg(connection->address().where(), done.value(), kv3::kStationsGroup, kv3::kViewersGroup));
    return 0;
}

int runAddStation(const AddStationArguments& arguments, QIODevice& out, QIODevice& err)
{
    if (const QString problem = kv3::stationNameProblem(arguments.station); !problem.isEmpty()) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(problem));
        return 2;
    }
    auto connection = connectToServer(arguments.uri, err);
    if (!connection)
        return 2;
    const QString password = newPassword();
    bool renewed = false;
    if (auto fault = kv3::addStation(*connection, arguments.station, password, &renewed)) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(fault->message));
        return 2;
    }
    const kv3::LineAddress& address = connection->address();
    // A socket's folder is this machine's: a station reaches the server by its name.
    const bool byName = !address.host.isEmpty() && !address.host.startsWith(u'/');
    const QString line = QStringLiteral("%1:%2:%3:%4:%5")
                             .arg(byName ? passFileField(address.host) : QStringLiteral("*"),
                                  byName ? QString::number(address.port) : QStringLiteral("*"),
                                  passFileField(address.databaseName()), passFileField(arguments.station),
                                  passFileField(password));
    if (renewed)
        write(out, QStringLiteral("The station \"%1\" was there: it has a new password now, and the old one "
                                  "no longer logs in.\n")
                       .arg(arguments.station));
    write(out,
          QStringLiteral("The station \"%1\" may now send its runs. On the station, put this line in the "
                         "password file (~/.pgpass with mode 600, or %APPDATA%\\postgresql\\pgpass.conf on "
                         "Windows); it is shown only this once:\n%2\n"
                         "and set records/station to \"%1\" and records/server to a URI that logs in as "
                         "\"%1\".\n")
              .arg(arguments.station, line));
    return 0;
}

} // namespace station
