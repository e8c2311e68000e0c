// kv3-records: the records window, a process of its own so that reading the records
// never slows a test. "kv3-records [--db PATH | --server URI]": a station's record
// file, or the line's server (postgresql://viewer@host/database, the password from the
// password file); without either, the database the settings name (records/database),
// else the bench tool's default.
#include "RecordsWindow.h"
#include "records/RecordSettings.h"
#include "translations/Translation.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv3::installTranslation(app);
    // The bench tool's settings and data folder.
    QCoreApplication::setOrganizationName(QStringLiteral("kv3-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kv3-bench"));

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
