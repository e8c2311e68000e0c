// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-test's commands beside the tests: history, export, sync, stats, server-setup,
// server-add-station, plant-setup and server-archive, each once in one table with its
// name, its usage, how it reads the words after its name and how it runs.
#pragma once

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace station {

struct Command
{
    QString name;
    QString usage; // "kv3-test history SN [--db PATH] [--json]"
    // Reads the words after the name and runs the command. A usage error is printed on
    // err with the usage, and gives exit status 2.
    std::function<int(const QStringList& words, QIODevice& out, QIODevice& err)> run;
};

const QList<Command>& commands();
// The command named name; nullptr when there is none.
const Command* findCommand(const QString& name);

} // namespace station
