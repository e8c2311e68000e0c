// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineServer.h"

#include "BenchSupport.h"
#include "line/Outbox.h"
#include "line/ServerSchema.h"
#include "procedures/CardProcedure.h"
#include "procedures/IbuttonProcedure.h"
#include "procedures/RfidProcedure.h"
#include "recording/ResultRecords.h"

#include <QFile>
#include <QUuid>
#include <cstdio>
#include <cstring>

namespace kv3::bench_line {

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "line bench: %s\n", qPrintable(message));
    std::exit(1);
}

QString env(const char* key)
{
    QFile file(qEnvironmentVariable("KV3_PG_TEST_DIR") + QStringLiteral("/env"));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("no server: KV3_PG_TEST_DIR/env is missing"));
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(QByteArray(key) + '='))
            return QString::fromUtf8(line.mid(qsizetype(std::strlen(key)) + 1));
    }
    return {};
}

std::unique_ptr<LineConnection> connect(const QString& uri)
{
    auto connection = LineConnection::open(parseLineAddress(uri).value());
    if (!connection)
        fail(connection.error().message);
    return std::move(connection.value());
}

QString adminUri(const QString& database)
{
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
        .arg(database, env("KV3_PG_SOCKET"), env("KV3_PG_PORT"), env("KV3_PG_ADMIN"));
}

Line::Line() : database(QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
    if (auto fault = connect(adminUri(QStringLiteral("postgres")))
                         ->exec(QStringLiteral("CREATE DATABASE %1").arg(database), QStringLiteral("make")))
        fail(fault->message);
    auto admin = connect(adminUri(database));
    if (const auto setUp = setUpServer(*admin); !setUp)
        fail(setUp.error().message);
    const QString password = QUuid::createUuid().toString(QUuid::Id128);
    if (auto fault = addStation(*admin, QStringLiteral("bench-station"), password))
        fail(fault->message);
    QFile file(dir.filePath(QStringLiteral("pgpass")));
    file.open(QIODevice::WriteOnly);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QStringLiteral("*:*:%1:bench-station:%2\n").arg(database, password).toUtf8());
    file.close();
    qputenv("PGPASSFILE", QFile::encodeName(file.fileName()));
    stationUri = QStringLiteral("postgresql://bench-station@%1:%2/%3")
                     .arg(env("KV3_PG_HOST"), env("KV3_PG_PORT"), database);
}
Line::~Line()
{
    connect(adminUri(QStringLiteral("postgres")))
        ->exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database), QStringLiteral("drop"));
}

TestRun autoRun(int n)
{
    const QDateTime start =
        QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::OffsetFromUTC, 8 * 3600).addSecs(qint64(n) * 30);
    TestRun run;
    run.id = QUuid::createUuid();
    run.serial = QStringLiteral("KV3-%1").arg(n, 7, 10, QChar(u'0'));
    run.operatorName = QStringLiteral("王工");
    run.station = QStringLiteral("bench-station");
    run.version = QStringLiteral("0.1");
    run.test = kAutoTest;
    run.start = start;
    RfidResult rfid;
    rfid.number = n;
    rfid.bytes = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    rfid.requests = 1;
    rfid.replies = 1;
    IbuttonResult key;
    key.key = QByteArray::number(n, 16).rightJustified(8, '0');
    key.replies = 1;
    CardResult card;
    card.tracks = {QStringLiteral("%B6225880%1^ZHANG/SAN^2612?").arg(n),
                   QStringLiteral(";6225880%1=2612?").arg(n), QStringLiteral("+99%1?").arg(n)};
    card.replies = 1;
    run.steps = {readerStep(rfid), readerStep(key), readerStep(card), drawerStep(0)};
    run.steps[0].measurements += replyTime(40 + n % 50);
    for (TestStep& step : run.steps) {
        step.start = start;
        step.durationMs = 1500;
    }
    run.durationMs = 6000;
    run.outcome = Outcome::Pass;
    return run;
}

std::unique_ptr<RecordStore> backlog(const QString& path, int count)
{
    auto store = RecordStore::open(path);
    if (!store)
        fail(store.error().message);
    store.value()->connection().exec(QStringLiteral("PRAGMA synchronous = OFF"));
    for (int n = 0; n < count; n += 5000) {
        QList<TestRun> runs;
        for (int i = n; i < std::min(count, n + 5000); ++i)
            runs.append(autoRun(i));
        if (auto fault = store.value()->writeRuns(runs))
            fail(fault->message);
    }
    store.value()->connection().exec(QStringLiteral("PRAGMA synchronous = FULL"));
    return std::move(store.value());
}

double drain(RecordStore& store, const QString& uri, int expected)
{
    auto station = connect(uri);
    const auto begun = bench::Clock::now();
    int sent = 0;
    for (;;) {
        const StoreResult<int> batch = forwardBatch(store, *station, 500);
        if (!batch)
            fail(batch.error().message);
        if (batch.value() == 0)
            break;
        sent += batch.value();
    }
    const double seconds = bench::ms(bench::Clock::now() - begun) / 1000.0;
    if (sent != expected)
        fail(QStringLiteral("sent %1 runs of %2").arg(sent).arg(expected));
    return seconds;
}

} // namespace kv3::bench_line
