// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlantCommand.h"

#include "ServerConnection.h"
#include "base/CommandOptions.h"
#include "line/LineConnection.h"
#include "line/PlantSetup.h"

#include <QIODevice>
#include <memory>
#include <vector>

namespace station {

namespace {

void write(QIODevice& device, const QString& text)
{
    device.write(text.toUtf8());
}

kv3::CommandOptions plantSetupOptions(PlantSetupArguments& arguments)
{
    return kv3::CommandOptions({
        {QStringLiteral("--role"),
         QStringLiteral("NAME"),
         {},
         kv3::takeValue(arguments.role),
         QStringLiteral("--role needs the replication role's name")},
    });
}

} // namespace

QString plantSetupUsage()
{
    PlantSetupArguments arguments;
    return QStringLiteral("Usage: kv3-test plant-setup PLANT-URI LINE-URI... ") +
           plantSetupOptions(arguments).synopsis(0, 200) + u'\n';
}

std::variant<PlantSetupArguments, UsageError> parsePlantSetupArguments(const QStringList& words)
{
    PlantSetupArguments arguments;
    const kv3::OptionsRead read = plantSetupOptions(arguments).read(words);
    if (const auto* problem = std::get_if<QString>(&read))
        return UsageError{*problem};
    const QStringList& rest = std::get<QStringList>(read);
    if (rest.size() < 2)
        return UsageError{QStringLiteral("plant-setup needs the plant's server's URI and each line's")};
    arguments.plant = rest.first();
    arguments.lines = rest.mid(1);
    return arguments;
}

int runPlantSetup(const PlantSetupArguments& arguments, QIODevice& out, QIODevice& err)
{
    auto plant = connectToServer(arguments.plant, err);
    if (!plant)
        return 2;
    std::vector<std::unique_ptr<kv3::LineConnection>> connections;
    QList<kv3::PlantLine> lines;
    for (const QString& uri : arguments.lines) {
        connections.push_back(connectToServer(uri, err));
        if (!connections.back())
            return 2;
        lines += kv3::PlantLine{connections.back().get()};
    }
    kv3::PlantSetupOptions options;
    if (!arguments.role.isEmpty())
        options.replicationRole = arguments.role;
    const auto reports = kv3::setUpPlant(*plant, lines, options);
    if (!reports) {
        write(err, QStringLiteral("kv3-test: %1\n").arg(reports.error().message));
        return 2;
    }
    int subscribed = 0;
    for (const kv3::PlantLineReport& report : reports.value()) {
        write(out, QStringLiteral("The line \"%1\" (%2): %3.\n").arg(report.line, report.where, report.what));
        subscribed += report.subscribed ? 1 : 0;
    }
    write(out, QStringLiteral("The plant at %1 receives %2 %3 (%4 new).\n")
                   .arg(plant->address().where())
                   .arg(reports->size())
                   .arg(reports->size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                   .arg(subscribed));
    return 0;
}

} // namespace station
