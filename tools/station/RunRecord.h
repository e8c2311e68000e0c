// One run of a test as the station reports it.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace station {

struct RunRecord
{
    QString test;
    QDateTime start;
    qint64 durationMs = 0;
    bool passed = false;
    QString reason;     // why it failed; empty when it passed
    QJsonObject result; // the test's own fields
};

// {"test":..,"start":..,"duration_ms":..,"passed":..,"reason":..,"result":{..}} on one line.
QByteArray jsonLine(const RunRecord& run);
// "rfid     PASS   1503 ms  card 9A123456 (-1710082986)"
QString readableLine(const RunRecord& run);
// "N passed, M failed"
QString summaryLine(int passed, int failed);

} // namespace station
