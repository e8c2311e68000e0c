// SPDX-License-Identifier: GPL-3.0-or-later
// One station of the ten-station drill: records COUNT runs of its own in its database,
// then sends them to the server in small batches while the other stations do the same.
//   line_station_child DATABASE URI STATION COUNT
// Exit status 0 when every run went, 1 with the fault on standard error.
#include "line/LineConnection.h"
#include "line/Outbox.h"
#include "records/RecordStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    auto fail = [](const kv3::StoreError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message));
        return 1;
    };
    auto store = kv3::RecordStore::open(args[1]);
    if (!store)
        return fail(store.error());
    const int count = args[4].toInt();
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-12-15T08:00:00+08:00"), Qt::ISODate);
    QList<kv3::TestRun> runs;
    for (int i = 0; i < count; ++i) {
        kv3::TestRun run;
        run.id = QUuid::createUuid();
        run.serial = QStringLiteral("%1-%2").arg(args[3]).arg(i);
        run.operatorName = QStringLiteral("王工");
        run.station = args[3];
        run.version = QStringLiteral("0.1");
        run.test = QStringLiteral("rfid");
        run.start = start.addSecs(i);
        run.durationMs = 800;
        run.outcome = i % 10 == 0 ? kv3::Outcome::Fail : kv3::Outcome::Pass;
        kv3::TestStep step;
        step.name = run.test;
        step.start = run.start;
        step.durationMs = 800;
        step.outcome = *run.outcome;
        step.measurements = {
            {QStringLiteral("card"), QStringLiteral("9A123456"), std::nullopt, {}, {}, {}},
            {QStringLiteral("reply_ms"), QStringLiteral("12.5"), 12.5, QStringLiteral("ms"), {}, {}}};
        run.steps = {step};
        runs.append(run);
        if (runs.size() == 100 || i == count - 1) {
            if (auto error = store.value()->writeRuns(runs))
                return fail(*error);
            runs.clear();
        }
    }
    auto server = kv3::LineConnection::open(kv3::parseLineAddress(args[2]).value());
    if (!server)
        return fail(server.error());
    for (;;) {
        const auto sent = kv3::forwardBatch(*store.value(), *server.value(), 50);
        if (!sent)
            return fail(sent.error());
        if (sent.value() == 0)
            return 0;
    }
}
