// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerArchive.h"

#include "LineConnection.h"
#include "ServerMonths.h"
#include "ServerSchema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kv3 {

namespace {

const QString kArchiving = QStringLiteral("archive the runs on");
const QString kRestoring = QStringLiteral("restore the runs on");

// A month's tables, in the order they are detached: each after those that refer to it.
const QString kTables[] = {QStringLiteral("measurements"), QStringLiteral("steps"), QStringLiteral("runs")};

// The set-up's lock: no set-up, archiving or restoring runs beside another.
constexpr const char* kLock = "SELECT pg_advisory_xact_lock(7433021)";

class Transaction
{
public:
    Transaction(LineConnection& connection, const QString& doing) : m_connection(connection), m_doing(doing)
    {
    }
    ~Transaction()
    {
        if (m_open)
            m_connection.exec(QStringLiteral("ROLLBACK"), m_doing);
    }

    StoreStatus begin()
    {
        if (auto error = exec(QStringLiteral("BEGIN")))
            return error;
        m_open = true;
        // A month's tables are moved whole, but checking a month restored may take a
        // while on a large server.
        for (const QString& statement :
             {QStringLiteral("SET LOCAL statement_timeout = 0"), QString::fromLatin1(kLock)}) {
            if (auto error = exec(statement))
                return error;
        }
        if (auto error = needMonths())
            return error;
        StoreResult<QSqlQuery> schema = select(QStringLiteral("SELECT current_schema()"));
        if (!schema)
            return schema.error();
        if (!schema->next() || schema->value(0).isNull())
            return StoreError{StoreError::Kind::Other,
                              QStringLiteral("Cannot %1 the server at %2: the search path names no schema")
                                  .arg(m_doing, m_connection.address().where())};
        m_schema = m_connection.identifier(schema->value(0).toString());
        return std::nullopt;
    }
    // The live tables' schema, quoted.
    const QString& schema() const { return m_schema; }
    StoreStatus commit()
    {
        m_open = false;
        return exec(QStringLiteral("COMMIT"));
    }
    StoreStatus exec(const QString& sql) { return m_connection.exec(sql, m_doing); }
    StoreResult<QSqlQuery> select(const QString& sql)
    {
        QSqlQuery query = m_connection.query();
        if (!query.exec(sql))
            return m_connection.fault(query.lastError(), m_doing);
        return query;
    }
    QString literal(const QString& text) const { return m_connection.literal(text); }

private:
    // A server of a version before the months has none to archive.
    StoreStatus needMonths()
    {
        const StoreResult<int> version = serverSchemaVersion(m_connection);
        if (!version)
            return version.error();
        if (version.value() < kMonthlyLayoutVersion)
            return StoreError{
                StoreError::Kind::Other,
                QStringLiteral("Cannot %1 the server at %2: its records are of version %3, before "
                               "they were kept by month; bring them up to date first with: "
                               "kv3-test server-setup")
                    .arg(m_doing, m_connection.address().where())
                    .arg(version.value())};
        return std::nullopt;
    }

    LineConnection& m_connection;
    QString m_doing;
    QString m_schema;
    bool m_open = false;
};

// The month's bounds as the server's literals, UTC.
QString monthStart(const QDate& month)
{
    return QStringLiteral("'%1T00:00:00Z'").arg(month.toString(Qt::ISODate));
}

StoreResult<qint64> count(Transaction& transaction, const QString& table)
{
    StoreResult<QSqlQuery> query = transaction.select(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    if (!query)
        return query.error();
    if (!query->next())
        return qint64(0);
    return query->value(0).toLongLong();
}

// Detaches the month's three tables from the live ones, leaving each a table of its own
// without the foreign keys that pointed at the live tables (each would hold the next
// detach back).
StoreStatus detach(Transaction& transaction, const QDate& month)
{
    for (const QString& table : kTables) {
        const QString name = monthTable(table, month);
        if (auto error =
                transaction.exec(QStringLiteral("ALTER TABLE %1 DETACH PARTITION %2").arg(table, name)))
            return error;
        StoreResult<QSqlQuery> keys =
            transaction.select(QStringLiteral("SELECT conname FROM pg_constraint WHERE contype = 'f' AND "
                                              "conparentid = 0 AND conrelid = %1::regclass")
                                   .arg(transaction.literal(name)));
        if (!keys)
            return keys.error();
        QStringList names;
        while (keys->next())
            names += keys->value(0).toString();
        for (const QString& key : names) {
            if (auto error =
                    transaction.exec(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT \"%2\"").arg(name, key)))
                return error;
        }
    }
    return std::nullopt;
}

// The live months and the archived ones, from the tables' names.
StoreResult<QList<QDate>> monthsIn(Transaction& transaction, const QString& schemaCondition)
{
    StoreResult<QSqlQuery> query = transaction.select(
        QStringLiteral("SELECT to_date(substr(c.relname, 6), '\"y\"YYYY\"m\"MM') FROM pg_class c"
                       " JOIN pg_namespace n ON n.oid = c.relnamespace"
                       " WHERE c.relname ~ '^runs_y[0-9]{4}m[0-9]{2}$' AND c.relkind = 'r' AND %1"
                       " ORDER BY 1")
            .arg(schemaCondition));
    if (!query)
        return query.error();
    QList<QDate> months;
    while (query->next())
        months += query->value(0).toDate();
    return months;
}

// Gives the archived month's table the columns a later version added to the live table
// (with the live one's default for the rows it holds), and returns the live table's
// columns, to copy by name.
StoreResult<QString> matchColumns(Transaction& transaction, const QString& table, const QString& archived)
{
    StoreResult<QSqlQuery> missing = transaction.select(
        QStringLiteral(
            "SELECT quote_ident(a.attname), format_type(a.atttypid, a.atttypmod),"
            " pg_get_expr(d.adbin, d.adrelid), a.attnotnull, a.attname IN (SELECT b.attname FROM"
            "  pg_attribute b WHERE b.attrelid = %2::regclass AND b.attnum > 0 AND NOT b.attisdropped)"
            " FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
            " WHERE a.attrelid = %1::regclass AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum")
            .arg(transaction.literal(table), transaction.literal(archived)));
    if (!missing)
        return missing.error();
    QStringList columns, added;
    while (missing->next()) {
        columns += missing->value(0).toString();
        if (missing->value(4).toBool())
            continue;
        QString column = QStringLiteral("ADD COLUMN %1 %2").arg(columns.last(), missing->value(1).toString());
        if (!missing->value(2).isNull())
            column += QStringLiteral(" DEFAULT ") + missing->value(2).toString();
        if (missing->value(3).toBool())
            column += QStringLiteral(" NOT NULL");
        added += column;
    }
    if (!added.isEmpty()) {
        if (auto error =
                transaction.exec(QStringLiteral("ALTER TABLE %1 %2").arg(archived, added.join(u','))))
            return *error;
    }
    return columns.join(u',');
}

const QString kLive = QStringLiteral("n.nspname = current_schema()");
const QString kArchived = QStringLiteral("n.nspname = 'archive'");

} // namespace

StoreResult<QList<ArchivedMonth>> archiveMonths(LineConnection& connection, const QDate& before)
{
    Transaction transaction(connection, kArchiving);
    if (auto error = transaction.begin())
        return *error;
    const QDate bound(before.year(), before.month(), 1);
    // Old runs that came while their month had no tables get them now, and go too.
    if (auto error = transaction.exec(
            QStringLiteral(
                "SELECT add_run_months(ARRAY(SELECT start_time FROM runs_default WHERE start_time < %1))")
                .arg(monthStart(bound))))
        return *error;
    for (const QString& statement : {QStringLiteral("CREATE SCHEMA IF NOT EXISTS archive"),
                                     QStringLiteral("REVOKE ALL ON SCHEMA archive FROM PUBLIC")}) {
        if (auto error = transaction.exec(statement))
            return *error;
    }
    const StoreResult<QList<QDate>> live = monthsIn(transaction, kLive);
    if (!live)
        return live.error();
    QList<ArchivedMonth> moved;
    for (const QDate& month : live.value()) {
        if (month.addMonths(1) > bound)
            continue;
        const StoreResult<qint64> runs = count(transaction, monthTable(QStringLiteral("runs"), month));
        if (!runs)
            return runs.error();
        if (auto error = detach(transaction, month))
            return *error;
        for (const QString& table : kTables) {
            if (auto error = transaction.exec(
                    QStringLiteral("ALTER TABLE %1 SET SCHEMA archive").arg(monthTable(table, month))))
                return *error;
        }
        moved.append({month, runs.value()});
    }
    if (auto error = transaction.commit())
        return *error;
    return moved;
}

StoreResult<ArchivedMonth> restoreMonth(LineConnection& connection, const QDate& month)
{
    Transaction transaction(connection, kRestoring);
    if (auto error = transaction.begin())
        return *error;
    const QDate first(month.year(), month.month(), 1);
    const StoreResult<QList<QDate>> archived = monthsIn(transaction, kArchived);
    if (!archived)
        return archived.error();
    if (!archived->contains(first))
        return StoreError{
            StoreError::Kind::Other,
            QStringLiteral("Cannot %1 the server at %2: no month %3 is archived there")
                .arg(kRestoring, connection.address().where(), first.toString(QStringLiteral("yyyy-MM")))};
    const StoreResult<QList<QDate>> live = monthsIn(transaction, kLive);
    if (!live)
        return live.error();
    // Runs that arrived for the month while it was archived join it: their tables are
    // detached and emptied into the archived ones, as are any of the default tables.
    const QString low = monthStart(first), high = monthStart(first.addMonths(1));
    const bool arrived = live->contains(first);
    if (arrived) {
        if (auto error = detach(transaction, first))
            return *error;
    }
    for (const QString& table :
         {QStringLiteral("runs"), QStringLiteral("steps"), QStringLiteral("measurements")}) {
        const QString name = monthTable(table, first);
        const QString start =
            table == QStringLiteral("runs") ? QStringLiteral("start_time") : QStringLiteral("run_start");
        const StoreResult<QString> columns =
            matchColumns(transaction, table, QStringLiteral("archive.") + name);
        if (!columns)
            return columns.error();
        QStringList statements{
            QStringLiteral("INSERT INTO archive.%1 (%6) SELECT %6 FROM %2_default WHERE %3 >= %4 AND %3 < %5"
                           " ON CONFLICT DO NOTHING")
                .arg(name, table, start, low, high, columns.value())};
        if (arrived)
            statements.prepend(
                QStringLiteral("INSERT INTO archive.%1 (%2) SELECT %2 FROM %1 ON CONFLICT DO NOTHING")
                    .arg(name, columns.value()));
        for (const QString& statement : statements) {
            if (auto error = transaction.exec(statement))
                return *error;
        }
    }
    QStringList statements;
    if (arrived) {
        for (const QString& table : kTables)
            statements += QStringLiteral("DROP TABLE %1").arg(monthTable(table, first));
    }
    // Their steps and measurements go with them.
    statements +=
        QStringLiteral("DELETE FROM runs_default WHERE start_time >= %1 AND start_time < %2").arg(low, high);
    for (const QString& table :
         {QStringLiteral("runs"), QStringLiteral("steps"), QStringLiteral("measurements")}) {
        const QString name = monthTable(table, first);
        statements += QStringLiteral("ALTER TABLE archive.%1 SET SCHEMA %2").arg(name, transaction.schema());
        statements += QStringLiteral("ALTER TABLE %1 ATTACH PARTITION %2 FOR VALUES FROM (%3) TO (%4)")
                          .arg(table, name, low, high);
    }
    for (const QString& statement : statements) {
        if (auto error = transaction.exec(statement))
            return *error;
    }
    const StoreResult<qint64> runs = count(transaction, monthTable(QStringLiteral("runs"), first));
    if (!runs)
        return runs.error();
    if (auto error = transaction.commit())
        return *error;
    return ArchivedMonth{first, runs.value()};
}

StoreResult<QList<ArchivedMonth>> archivedMonths(LineConnection& connection)
{
    Transaction transaction(connection, QStringLiteral("read the archive on"));
    if (auto error = transaction.begin())
        return *error;
    const StoreResult<QList<QDate>> archived = monthsIn(transaction, kArchived);
    if (!archived)
        return archived.error();
    QList<ArchivedMonth> months;
    for (const QDate& month : archived.value()) {
        const StoreResult<qint64> runs =
            count(transaction, QStringLiteral("archive.") + monthTable(QStringLiteral("runs"), month));
        if (!runs)
            return runs.error();
        months.append({month, runs.value()});
    }
    if (auto error = transaction.commit())
        return *error;
    return months;
}

} // namespace kv3
