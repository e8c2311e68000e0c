// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-records: the records window, a process of its own so that reading the records
// never slows a test. "kv3-records [--db PATH | --server URI]": a station's record
// file, or the line's server (postgresql://viewer@host/database, the password from the
// password file); without either, the database the settings name (records/database),
// else the bench tool's default.
#include "base/CommandOptions.h"
#include "base/ProgramSettings.h"
#include "records/RecordSettings.h"
#include "recordsview/RecordsWindow.h"
#include "tools/commandline/CommandLine.h"
#include "translations/Translation.h"

#include <QApplication>
#include <cstdio>

namespace {

struct Choice
{
    QString database;
    QString server;
};

kv3::CommandOptions recordsOptions(Choice& choice)
{
    const auto into = [](QString& value, QString needs) {
        return [&value, needs](const QString& text) {
            if (text.isEmpty())
                return needs;
            value = text;
            return QString();
        };
    };
    return kv3::CommandOptions({
        {QStringLiteral("--db"), QStringLiteral("PATH"),
         QStringLiteral("the record database (default: the setting records/database, else\n"
                        "records.sqlite in the user's data folder)"),
         into(choice.database, QStringLiteral("--db needs a path")), QStringLiteral("--db needs a path")},
        {QStringLiteral("--server"), QStringLiteral("URI"),
         QStringLiteral("the line's server instead (postgresql://viewer@host/database; the\n"
                        "password from ~/.pgpass or PGPASSFILE)"),
         into(choice.server, QStringLiteral("--server needs a URI")), QStringLiteral("--server needs a URI")},
        {QStringLiteral("--help"), {}, QStringLiteral("shows this text"), {}, {}, false},
        {QStringLiteral("--version"), {}, QStringLiteral("shows the version"), {}, {}, false},
        // Qt's own options of a window, which QApplication takes from the arguments.
        {QStringLiteral("-platform"), QStringLiteral("NAME"), {}, {}, {}, false},
        {QStringLiteral("-style"), QStringLiteral("NAME"), {}, {}, {}, false},
        {QStringLiteral("-reverse"), {}, {}, {}, {}, false},
    });
}

QString usageText()
{
    Choice choice;
    return QStringLiteral("Usage: kv3-records ") + recordsOptions(choice).synopsis(19) +
           QStringLiteral("\n       kv3-records --help | --version\n");
}

QString helpText()
{
    Choice choice;
    return usageText() +
           QStringLiteral("\nThe KV3 bench tool's test records: runs by unit, station, date, mode and\n"
                          "outcome, yield, the Pareto of failing readings and the readers' reply times,\n"
                          "in a window of their own.\n\nOptions:\n") +
           recordsOptions(choice).help();
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before the window machinery starts, which needs a screen (and a Windows
    // GUI program's parser would show them in a message box).
    QStringList arguments;
    {
        CommandLine commandLine(argc, argv);
        for (int i = 1; i < commandLine.argc(); ++i)
            arguments += argumentText(commandLine.argv()[i]);
    }
    if (const std::optional<int> answered = kv3::answerVersionOrHelp("kv3-records", arguments, helpText))
        return *answered;
    Choice choice;
    const kv3::OptionsRead read = recordsOptions(choice).read(arguments);
    QString problem;
    if (const auto* error = std::get_if<QString>(&read))
        problem = *error;
    else if (const QStringList& words = std::get<QStringList>(read); !words.isEmpty())
        problem = QStringLiteral("unknown argument %1").arg(words.first());
    if (!problem.isEmpty()) {
        std::fputs(QStringLiteral("kv3-records: %1\n%2").arg(problem, usageText()).toUtf8().constData(),
                   stderr);
        return 2;
    }

    QApplication app(argc, argv);
    kv3::installTranslation(app);
    // The bench tool's settings and data folder.
    kv3::useBenchSettings();

    const QString path = !choice.server.isEmpty()     ? choice.server
                         : !choice.database.isEmpty() ? choice.database
                                                      : kv3::recordSettings(QSettings()).databasePath;
    records::RecordsWindow window(path);
    window.show();
    return app.exec();
}
