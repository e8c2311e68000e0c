// SPDX-License-Identifier: GPL-3.0-or-later
// A second program for the store tests, so that faults and crashes are those of a
// separate process:
//   records_store_child series DB   records automatic test runs through RecordWriter
//                                   without end, printing "finished ID" once each run
//                                   is written (the test kills it at random moments)
//   records_store_child record DB   records one run; prints "ok" or "fault KIND MESSAGE"
//   records_store_child hold DB     holds the database locked until stdin closes
//   records_store_child read DB     opens it for reading; prints "runs N" or "fault KIND MESSAGE"
#include "procedures/CardProcedure.h"
#include "procedures/IbuttonProcedure.h"
#include "procedures/RfidProcedure.h"
#include "recording/RunRecorder.h"
#include "records/RecordQueries.h"
#include "records/RecordStore.h"
#include "records/RecordWriter.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <iostream>
#include <string>

using namespace kv3;

namespace {

AutoRunResult autoResult(int n)
{
    AutoRunResult result;
    RfidResult rfid;
    rfid.number = n;
    rfid.replies = 1;
    IbuttonResult key;
    key.key = QByteArray::number(n);
    key.replies = 1;
    CardResult card;
    card.tracks = {QStringLiteral("track one %1").arg(n), QStringLiteral("2"), QStringLiteral("3")};
    result.readers = {rfid.reading(), key.reading(), card.reading()};
    result.drawerSent = true;
    return result;
}

const RunIdentity kWho = [] {
    RunIdentity who;
    who.serial = QStringLiteral("SN-%1");
    who.operatorName = QStringLiteral("op");
    who.station = QStringLiteral("bench");
    who.version = QStringLiteral("0.1");
    who.mode = RunMode::Demo;
    return who;
}();

int series(const QString& path)
{
    RecordWriter writer(path);
    for (int n = 0;; ++n) {
        RunIdentity who = kWho;
        who.serial = who.serial.arg(n);
        RunRecorder recorder(writer, who, QStringLiteral("auto"));
        const AutoRunResult result = autoResult(n);
        AutoRunResult sofar;
        sofar.readers = {result.readers[0]};
        recorder.autoProgress(sofar);
        sofar.readers += result.readers[1];
        recorder.autoProgress(sofar);
        recorder.finish(result, 0);
        if (auto fault = writer.waitUntilWritten()) {
            std::printf("fault %s\n", qPrintable(fault->message));
            return 1;
        }
        std::printf("finished %s\n", qPrintable(recorder.run().id.toString(QUuid::WithoutBraces)));
        std::fflush(stdout);
    }
}

int record(const QString& path)
{
    RecordStore::Options options;
    options.busyTimeout = std::chrono::milliseconds(100);
    RecordWriter writer(path, options);
    {
        RunRecorder recorder(writer, kWho, QStringLiteral("auto"));
        recorder.finish(autoResult(1), 0);
    }
    const auto fault = writer.waitUntilWritten();
    if (fault)
        std::printf("fault %d %s\n", int(fault->kind), qPrintable(fault->message));
    else
        std::printf("ok\n");
    return fault ? 1 : 0;
}

int read(const QString& path)
{
    auto store = RecordStore::open(path, RecordStore::Access::Read);
    if (!store) {
        std::printf("fault %d %s\n", int(store.error().kind), qPrintable(store.error().message));
        return 1;
    }
    const auto runs = store.value()->findRuns({}, RunOrder::NewestFirst);
    if (!runs) {
        std::printf("fault %d %s\n", int(runs.error().kind), qPrintable(runs.error().message));
        return 1;
    }
    std::printf("runs %d\n", int(runs.value().size()));
    return 0;
}

int hold(const QString& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    QSqlQuery lock(db);
    if (!db.open() || !lock.exec(QStringLiteral("BEGIN EXCLUSIVE")) ||
        !lock.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS held (x)"))) {
        std::printf("cannot hold\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("series"))
        return series(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("record"))
        return record(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("hold"))
        return hold(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("read"))
        return read(args[2]);
    std::fprintf(stderr, "usage: records_store_child series|record|hold|read DB\n");
    return 2;
}
