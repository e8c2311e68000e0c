// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-records: the records window, a process of its own so that reading the records
// never slows a test. "kv3-records [--db PATH | --server URI]": a station's record
// file, or the line's server (postgresql://viewer@host/database, the password from the
// password file); without either, the database the settings name (records/database),
// else the bench tool's default.
#include "base/ProgramSettings.h"
#include "records/RecordSettings.h"
#include "recordsview/RecordsWindow.h"
#include "translations/Translation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Printed here, not by the parser: a Windows GUI program's parser would show it in
    // a message box, and it must not need a screen.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(kv3::versionText(QStringLiteral("kv3-records")).toUtf8().constData(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 2;
        }
    }
    QApplication app(argc, argv);
    kv3::installTranslation(app);
    // The bench tool's settings and data folder.
    QCoreApplication::setOrganizationName(QStringLiteral("kv3-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kv3-bench"));
    kv3::useSettingsBesideProgram(QCoreApplication::applicationDirPath());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The KV3 bench tool's test records."));
    parser.addHelpOption();
    const QCommandLineOption database(QStringLiteral("db"), QStringLiteral("The record database."),
                                      QStringLiteral("PATH"));
    parser.addOption(database);
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("The line's server (a PostgreSQL URI)."),
                                    QStringLiteral("URI"));
    parser.addOption(server);
    parser.process(app);

    const QString path = parser.isSet(server)     ? parser.value(server)
                         : parser.isSet(database) ? parser.value(database)
                                                  : kv3::recordSettings(QSettings()).databasePath;
    records::RecordsWindow window(path);
    window.show();
    return app.exec();
}
