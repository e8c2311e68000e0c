// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlantSetup.h"

#include "LineConnection.h"
#include "LineIdentity.h"
#include "PasswordFile.h"
#include "ScramVerifier.h"
#include "ServerSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace kv3 {

namespace {

// A subscription's comment says which line's server it receives (its system identifier
// and database), so that a second server under a name already received is told apart.
const QString kIdentityPrefix = QStringLiteral("kv3 line server ");

struct LineFacts
{
    LineConnection* connection = nullptr;
    QString name;
    QString identity; // system identifier/database
    QString password; // the replication role's
};

StoreError refused(const QString& message)
{
    return {StoreError::Kind::Refused, message};
}

// The first column of the first row, or the fault.
StoreResult<QVariant> scalar(LineConnection& connection, const QString& sql, const QString& doing)
{
    QSqlQuery query = connection.query();
    if (!query.exec(sql))
        return connection.fault(query.lastError(), doing);
    if (!query.next())
        return QVariant();
    return query.value(0);
}

StoreResult<QString> serverIdentity(LineConnection& connection, const QString& doing)
{
    const auto identity =
        scalar(connection,
               QStringLiteral(
                   "SELECT system_identifier::text || '/' || current_database() FROM pg_control_system()"),
               doing);
    if (!identity)
        return identity.error();
    return identity.value().toString();
}

StoreResult<LineFacts> checkLine(LineConnection& line, const PlantSetupOptions& options)
{
    const QString doing = QStringLiteral("publish the runs of");
    const QString where = line.address().where();
    const auto walLevel = scalar(line, QStringLiteral("SHOW wal_level"), doing);
    if (!walLevel)
        return walLevel.error();
    if (walLevel.value().toString() != u"logical")
        return refused(QStringLiteral("The line's server at %1 cannot publish its runs: its wal_level is "
                                      "\"%2\", and a plant needs \"logical\" (ALTER SYSTEM SET wal_level = "
                                      "logical on it, then start it again)")
                           .arg(where, walLevel.value().toString()));
    const StoreResult<int> version = serverSchemaVersion(line);
    if (!version)
        return version.error();
    const StoreResult<QString> name = lineName(line);
    if (!name)
        return name.error();
    if (version.value() != kLatestServerSchemaVersion || name.value().isEmpty())
        return refused(QStringLiteral("The line's server at %1 has %2: set it up with kv3-test server-setup "
                                      "URI --line NAME first")
                           .arg(where, version.value() != kLatestServerSchemaVersion
                                           ? QStringLiteral("records of version %1, this software's are of "
                                                            "version %2")
                                                 .arg(version.value())
                                                 .arg(kLatestServerSchemaVersion)
                                           : QStringLiteral("no line's name")));
    const StoreResult<QString> identity = serverIdentity(line, doing);
    if (!identity)
        return identity.error();

    LineAddress replication = line.address();
    replication.user = options.replicationRole;
    const StoreResult<PasswordLookup> password = lookUpPassword(replication);
    if (!password)
        return password.error();
    if (!password->password || password->password->isEmpty())
        return refused(QStringLiteral("No password for the plant's role \"%1\" on the line's server at %2: "
                                      "the password file \"%3\" needs a line %4:%5:%6:%1:PASSWORD")
                           .arg(options.replicationRole, where, QDir::toNativeSeparators(password->file),
                                replication.host.isEmpty() || replication.host.startsWith(u'/')
                                    ? QStringLiteral("localhost")
                                    : replication.host)
                           .arg(replication.port)
                           .arg(replication.databaseName()));
    return LineFacts{&line, name.value(), identity.value(), *password->password};
}

// The slot a subscription keeps on the line's server: of lower-case letters, digits
// and '_' only, and one of each plant and line.
QString slotName(const QString& plantIdentity, const QString& line)
{
    QString readable;
    for (const QChar c : line.toLower()) {
        if (readable.size() == 20)
            break;
        readable += (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ? c : u'_';
    }
    const QByteArray hash =
        QCryptographicHash::hash((plantIdentity + u'/' + line).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(12);
    return QStringLiteral("kv3_%1_%2").arg(readable, QString::fromLatin1(hash));
}

// A value in libpq's key=value form.
QString conninfoValue(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

// How the plant's server reaches the line's: where the administrator reached it, as
// the plant's role, with its password and the address's TLS parameters.
QString conninfo(const LineFacts& line, const PlantSetupOptions& options)
{
    const LineAddress& address = line.connection->address();
    QStringList parts;
    if (!address.host.isEmpty())
        parts += QStringLiteral("host=") + conninfoValue(address.host);
    parts += QStringLiteral("port=%1").arg(address.port);
    parts += QStringLiteral("dbname=") + conninfoValue(address.databaseName());
    parts += QStringLiteral("user=") + conninfoValue(options.replicationRole);
    parts += QStringLiteral("password=") + conninfoValue(line.password);
    parts += QStringLiteral("connect_timeout=10");
    for (const char* key : {"sslmode", "sslrootcert", "sslcrl", "sslcert", "sslkey"}) {
        const QString value = address.parameter(QString::fromLatin1(key));
        if (!value.isEmpty())
            parts += QString::fromLatin1(key) + u'=' + conninfoValue(value);
    }
    return parts.join(u' ');
}

// The plant's role and the publication on the line's server; what was made.
StoreResult<QStringList> publish(const LineFacts& line, const PlantSetupOptions& options)
{
    LineConnection& connection = *line.connection;
    const QString doing = QStringLiteral("publish the runs of");
    QStringList made;
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT rolreplication FROM pg_roles WHERE rolname = ?"));
    query.addBindValue(options.replicationRole);
    if (!query.exec())
        return connection.fault(query.lastError(), doing);
    const bool roleThere = query.next();
    const bool replicates = roleThere && query.value(0).toBool();
    query.finish();
    if (roleThere && !replicates)
        return refused(QStringLiteral("The line's server at %1 has a role \"%2\" that may not replicate; "
                                      "choose another name for the plant's role")
                           .arg(connection.address().where(), options.replicationRole));
    const QString role = connection.identifier(options.replicationRole);
    QStringList statements;
    if (!roleThere) {
        // The line's server gets the verifier, never the password.
        statements += QStringLiteral("CREATE ROLE %1 LOGIN REPLICATION PASSWORD %2")
                          .arg(role, connection.literal(scramVerifier(line.password)));
        // A viewer's rights: it reads the runs to copy a line's history.
        statements += QStringLiteral("GRANT %1 TO %2").arg(kViewersGroup, role);
        made += QStringLiteral("the role \"%1\"").arg(options.replicationRole);
    }
    const auto published = scalar(connection,
                                  QStringLiteral("SELECT count(*) FROM pg_publication WHERE pubname = %1")
                                      .arg(connection.literal(kPlantPublication)),
                                  doing);
    if (!published)
        return published.error();
    if (published.value().toInt() == 0) {
        statements += QStringLiteral("CREATE PUBLICATION %1 FOR TABLE runs, steps, measurements"
                                     " WITH (publish = 'insert, update', publish_via_partition_root = true)")
                          .arg(kPlantPublication);
        made += QStringLiteral("the publication %1").arg(kPlantPublication);
    }
    if (statements.isEmpty())
        return made;
    statements.prepend(QStringLiteral("BEGIN"));
    statements += QStringLiteral("COMMIT");
    for (const QString& statement : statements) {
        if (auto error = connection.exec(statement, doing)) {
            connection.exec(QStringLiteral("ROLLBACK"), doing);
            return *error;
        }
    }
    return made;
}

// The subscriptions of this database on the plant's server: name → the identity in
// its comment.
StoreResult<QHash<QString, QString>> subscriptions(LineConnection& plant)
{
    QSqlQuery query = plant.query();
    if (!query.exec(QStringLiteral("SELECT subname, coalesce(obj_description(oid, 'pg_subscription'), '')"
                                   " FROM pg_subscription WHERE subdbid = (SELECT oid FROM pg_database"
                                   "  WHERE datname = current_database())")))
        return plant.fault(query.lastError(), QStringLiteral("read the subscriptions on"));
    QHash<QString, QString> found;
    while (query.next())
        found.insert(query.value(0).toString(), query.value(1).toString().remove(kIdentityPrefix));
    return found;
}

// The subscription, made where no statement log keeps its password (a log that keeps
// a failed statement among them).
StoreStatus subscribe(LineConnection& plant, const LineFacts& line, const QString& plantIdentity,
                      const PlantSetupOptions& options)
{
    const QString doing = QStringLiteral("subscribe to the line \"%1\" on").arg(line.name);
    // Every setting under which the server would log the statement, or a sample of it.
    const std::pair<const char*, const char*> quiet[] = {
        {"log_statement", "'none'"},          {"log_min_error_statement", "'panic'"},
        {"log_min_duration_statement", "-1"}, {"log_min_duration_sample", "-1"},
        {"log_transaction_sample_rate", "0"},
    };
    for (const auto& [setting, value] : quiet) {
        if (auto error = plant.exec(
                QStringLiteral("SET %1 = %2").arg(QLatin1String(setting), QLatin1String(value)), doing))
            return error;
    }
    const QString subscription = plant.identifier(line.name);
    QSqlQuery query = plant.query();
    const bool made = query.exec(
        QStringLiteral(
            "CREATE SUBSCRIPTION %1 CONNECTION %2 PUBLICATION %3 WITH (slot_name = %4, copy_data = true)")
            .arg(subscription, plant.literal(conninfo(line, options)), kPlantPublication,
                 plant.literal(slotName(plantIdentity, line.name))));
    const QSqlError error = query.lastError();
    query.finish();
    for (const auto& setting : quiet)
        plant.exec(QStringLiteral("RESET %1").arg(QLatin1String(setting.first)), doing);
    if (!made) {
        const QString text = error.databaseText().trimmed();
        // The plant's server connects to the line's itself: its reason is of that
        // connection, which the line's password never appears in.
        if (text.contains(QLatin1StringView("could not connect to the publisher")))
            return refused(QStringLiteral("The plant's server at %1 cannot reach the line \"%2\" at %3: %4")
                               .arg(plant.address().where(), line.name, line.connection->address().where(),
                                    text.section(QStringLiteral("publisher:"), 1).trimmed()));
        return plant.fault(error, doing);
    }
    return plant.exec(QStringLiteral("COMMENT ON SUBSCRIPTION %1 IS %2")
                          .arg(subscription, plant.literal(kIdentityPrefix + line.identity)),
                      doing);
}

// The names of the subscriptions plant-setup made on this database, each a line's.
StoreResult<QStringList> lineSubscriptions(LineConnection& plant)
{
    const auto received = subscriptions(plant);
    if (!received)
        return received.error();
    QStringList names = received->keys();
    names.sort();
    return names;
}

// The names of the line's subscriptions that are stopped (a set-up that could not
// start them again).
StoreResult<QStringList> stoppedSubscriptions(LineConnection& plant, const QStringList& lines)
{
    QStringList stopped;
    for (const QString& name : lines) {
        QSqlQuery query = plant.query();
        query.prepare(QStringLiteral(
            "SELECT NOT subenabled FROM pg_subscription WHERE subname = ?"
            " AND subdbid = (SELECT oid FROM pg_database WHERE datname = current_database())"));
        query.addBindValue(name);
        if (!query.exec())
            return plant.fault(query.lastError(), QStringLiteral("read the subscriptions on"));
        if (query.next() && query.value(0).toBool())
            stopped += name;
    }
    return stopped;
}

} // namespace

// Stops each subscription, and waits until its worker has ended: a worker still
// applying when the tables are made again would apply to the new tables, which its
// subscription does not list yet, and so leave the rows out. What a worker had not
// committed comes again from the line's slot.
StoreStatus pauseSubscriptions(LineConnection& plant, const QStringList& names)
{
    const QString doing = QStringLiteral("stop the plant's subscriptions on");
    for (const QString& name : names) {
        if (auto error = plant.exec(
                QStringLiteral("ALTER SUBSCRIPTION %1 DISABLE").arg(plant.identifier(name)), doing))
            return error;
    }
    const auto lingering = scalar(
        plant,
        QStringLiteral("SELECT count(*) FILTER (WHERE NOT pg_terminate_backend(s.pid, 30000))"
                       " FROM pg_stat_subscription s JOIN pg_subscription p ON p.oid = s.subid"
                       " WHERE s.pid IS NOT NULL AND NOT p.subenabled"
                       "  AND p.subdbid = (SELECT oid FROM pg_database WHERE datname = current_database())"),
        doing);
    if (!lingering)
        return lingering.error();
    if (lingering.value().toInt() > 0)
        return StoreError{
            StoreError::Kind::Other,
            QStringLiteral("Cannot %1 the server at %2: a subscription's worker did not end within 30 s")
                .arg(doing, plant.address().where())};
    return std::nullopt;
}

// Starts each subscription again with the tables as they are now. A second session
// holds the tables meanwhile, so that a started worker waits at its first row until
// its subscription lists them; then it applies what the line kept.
StoreStatus resumeSubscriptions(LineConnection& plant, const QStringList& names)
{
    if (names.isEmpty())
        return std::nullopt;
    const QString doing = QStringLiteral("start the plant's subscriptions again on");
    auto holder = LineConnection::open(plant.address());
    if (!holder)
        return holder.error();
    LineConnection& hold = *holder.value();
    if (auto error = hold.exec(QStringLiteral("BEGIN"), doing))
        return error;
    if (auto error = hold.exec(
            QStringLiteral("LOCK TABLE runs, steps, measurements IN SHARE ROW EXCLUSIVE MODE"), doing))
        return error;
    StoreStatus fault;
    for (const QString& name : names) {
        const QString subscription = plant.identifier(name);
        fault = plant.exec(QStringLiteral("ALTER SUBSCRIPTION %1 ENABLE").arg(subscription), doing);
        if (!fault)
            fault = plant.exec(
                QStringLiteral("ALTER SUBSCRIPTION %1 REFRESH PUBLICATION WITH (copy_data = false)")
                    .arg(subscription),
                doing);
        if (fault) {
            // Stopped again rather than receiving into tables it does not list.
            plant.exec(QStringLiteral("ALTER SUBSCRIPTION %1 DISABLE").arg(subscription), doing);
            fault->message +=
                QStringLiteral("; the line \"%1\"'s subscription stays stopped and the line keeps "
                               "its runs: run kv3-test plant-setup again once the plant's server "
                               "reaches the line")
                    .arg(name);
            break;
        }
    }
    hold.exec(QStringLiteral("COMMIT"), doing);
    return fault;
}

StoreResult<QString> setUpReceivingServer(LineConnection& connection, const QString& line)
{
    const StoreResult<int> version = serverSchemaVersion(connection);
    if (!version)
        return version.error();
    const StoreResult<QStringList> lines = lineSubscriptions(connection);
    if (!lines)
        return lines.error();
    // Only a set-up that changes the tables stops the subscriptions.
    const bool changing = version.value() < kLatestServerSchemaVersion && !lines->isEmpty();
    if (changing) {
        if (auto error = pauseSubscriptions(connection, lines.value()))
            return *error;
    }
    const StoreResult<QString> done = setUpServer(connection, kLatestServerSchemaVersion, line);
    if (changing) {
        if (auto error = resumeSubscriptions(connection, lines.value()))
            return *error;
    }
    if (!done || !changing)
        return done;
    return done.value() + QStringLiteral(", the subscriptions of %1 stopped for it and started again")
                              .arg(lines->join(QStringLiteral(", ")));
}

StoreResult<QList<PlantLineReport>> setUpPlant(LineConnection& plant, const QList<PlantLine>& lines,
                                               const PlantSetupOptions& options)
{
    if (lines.isEmpty())
        return refused(QStringLiteral("A plant needs at least one line"));
    QList<LineFacts> facts;
    QSet<QString> names;
    for (const PlantLine& line : lines) {
        StoreResult<LineFacts> checked = checkLine(*line.connection, options);
        if (!checked)
            return checked.error();
        if (names.contains(checked->name))
            return refused(
                QStringLiteral("Two lines' servers are named \"%1\" (the second at %2): every line "
                               "needs a name of its own, given by kv3-test server-setup URI --line NAME")
                    .arg(checked->name, line.connection->address().where()));
        names.insert(checked->name);
        facts += checked.value();
    }

    const StoreResult<QString> plantName = lineName(plant);
    if (!plantName)
        return plantName.error();
    if (!plantName.value().isEmpty())
        return refused(
            QStringLiteral("The server at %1 is the line \"%2\"'s: a plant needs a server of its own")
                .arg(plant.address().where(), plantName.value()));
    const StoreResult<QString> plantIdentity = serverIdentity(plant, QStringLiteral("set up the plant on"));
    if (!plantIdentity)
        return plantIdentity.error();
    for (const LineFacts& line : facts) {
        if (line.identity == plantIdentity.value())
            return refused(
                QStringLiteral("The line \"%1\" and the plant are one server's database (%2): a plant "
                               "needs a server of its own")
                    .arg(line.name, plant.address().where()));
    }
    const auto received = subscriptions(plant);
    if (!received)
        return received.error();
    for (const LineFacts& line : facts) {
        const auto found = received->constFind(line.name);
        if (found != received->constEnd() && found.value() != line.identity)
            return refused(
                QStringLiteral("The plant already receives a line named \"%1\" from another server; "
                               "the line at %2 needs a name of its own")
                    .arg(line.name, line.connection->address().where()));
    }

    if (const StoreResult<QString> tables = setUpReceivingServer(plant); !tables)
        return tables.error();
    // A subscription a set-up could not start again.
    const auto stopped = stoppedSubscriptions(plant, received->keys());
    if (!stopped)
        return stopped.error();
    if (auto error = resumeSubscriptions(plant, stopped.value()))
        return *error;
    // What a subscription applies goes into its month's tables only when they are there
    // (a station's batch makes its own month; a subscription makes none), else into the
    // default ones: a plant makes a year of months ahead at each set-up.
    if (auto error =
            plant.exec(QStringLiteral("SELECT add_run_months(ARRAY(SELECT now() + make_interval(months => n)"
                                      " FROM generate_series(0, 12) AS n))"),
                       QStringLiteral("set up the plant on")))
        return *error;
    // A plant is asked for one line's runs; a line's own server has only its own.
    if (auto error =
            plant.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS runs_by_line ON runs (line, start_time)"),
                       QStringLiteral("set up the plant on")))
        return *error;

    QList<PlantLineReport> reports;
    for (const LineFacts& line : facts) {
        const QString where = line.connection->address().where();
        if (received->contains(line.name)) {
            reports += {line.name, where, false, QStringLiteral("received already; nothing changed")};
            continue;
        }
        const StoreResult<QStringList> made = publish(line, options);
        if (!made)
            return made.error();
        if (auto error = subscribe(plant, line, plantIdentity.value(), options))
            return *error;
        QString what =
            QStringLiteral("subscribed; its runs so far are being copied, and each new run follows");
        if (!made->isEmpty())
            what += QStringLiteral(" (made on the line: %1)").arg(made->join(QStringLiteral(", ")));
        reports += {line.name, where, true, what};
    }
    return reports;
}

} // namespace kv3
