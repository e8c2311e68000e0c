#include "RunRow.h"

namespace kv3 {

QDateTime timeOf(qint64 utcMs, int offsetS)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, offsetS);
}

TestRun runFromColumns(const QSqlQuery& row, int first, const QUuid& id)
{
    TestRun run;
    run.id = id;
    run.serial = row.value(first).toString();
    run.operatorName = row.value(first + 1).toString();
    run.station = row.value(first + 2).toString();
    run.version = row.value(first + 3).toString();
    run.mode = modeFromName(row.value(first + 4).toString()).value_or(RunMode::Production);
    run.test = row.value(first + 5).toString();
    run.start = timeOf(row.value(first + 6).toLongLong(), row.value(first + 7).toInt());
    run.durationMs = row.value(first + 8).toLongLong();
    if (!row.value(first + 9).isNull())
        run.outcome = outcomeFromName(row.value(first + 9).toString());
    run.reason = row.value(first + 10).toString();
    run.profile = row.value(first + 11).toString();
    return run;
}

} // namespace kv3
