// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-records-screenshots: pictures of the records window for the documentation, on a
// database of three weeks of made-up runs (made in a folder of its own and removed).
//
// usage: kv3-records-screenshots [OUTPUT_DIR] [--server ADMIN_URI]
//        kv3-records-screenshots [OUTPUT_DIR] --control DATABASE
//   OUTPUT_DIR: docs/screenshots/records by default. With --server, the same runs are
//   also sent to that line server (set up there first) as four stations' runs, and the
//   window shows the line's yield per station; ADMIN_URI logs in as its administrator.
//   With --control, only the process control tab over the demo runs of DATABASE (the
//   wearing demo reader's, recorded by kv3-test; the settings give the profile).
#include "line/LineConnection.h"
#include "line/Outbox.h"
#include "line/ServerSchema.h"
#include "procedures/CardProcedure.h"
#include "procedures/IbuttonProcedure.h"
#include "procedures/RfidProcedure.h"
#include "recording/ResultRecords.h"
#include "records/RecordSettings.h"
#include "records/RecordStore.h"
#include "records/TestCatalog.h"
#include "recordsview/RecordsWindow.h"
#include "translations/Translation.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace kv3;

namespace {

void settle()
{
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

// The test profile in force from the eighth day on (before it, none was).
const QString kProfile = QStringLiteral("line1-cards-A");
constexpr int kProfileFrom = 7;

// Marks the step's measurement with its limit and verdict.
void judge(TestStep& step, const QString& key, const QString& limit, bool passed)
{
    for (Measurement& m : step.measurements) {
        if (measurementKey(m) == key) {
            m.limit = limit;
            m.verdict = passed ? LimitVerdict::Pass : LimitVerdict::Fail;
        }
    }
}

// Twenty units a day for three weeks on two stations: most pass at once, some fail a
// reader and pass on a retest. One day has no units, and on one every unit fails its
// first run (a 0 % day); a few demo runs on the simulated terminal end the last day.
// From the eighth day a profile checks the readings: now and then an RFID reply comes
// too late or a track is read short, and station 2's RFID reader slows down in the
// last week.
QList<TestRun> madeUpRuns()
{
    QList<TestRun> runs;
    const QStringList operators{QStringLiteral("王工"), QStringLiteral("李娜"), QStringLiteral("张伟")};
    const QDateTime first(QDate(2026, 11, 23), QTime(8, 30), Qt::OffsetFromUTC, 8 * 3600);
    int unit = 0;
    constexpr int kNoUnits = 16, kNonePassed = 18;
    for (int day = 0; day < 21; ++day) {
        const int units = day == kNoUnits ? 0 : day == kNonePassed ? 3 : 20;
        for (int i = 0; i < units; ++i, ++unit) {
            // A made-up spread of faults: card readers most, then RFID, then iButton.
            const int fault = day == kNonePassed ? i : (unit * 7 + day * 3) % 23;
            const bool checked = day >= kProfileFrom;
            const bool retested = fault < 4 || (checked && fault < 6);
            for (int attempt = 0; attempt < (retested ? 2 : 1); ++attempt) {
                const QDateTime start = first.addDays(day).addSecs(i * 1500 + attempt * 600);
                RfidResult rfid;
                rfid.number = 0x12345678 + unit;
                rfid.bytes = {0x78, 0x56, 0x34, uint8_t(0x12 + unit)};
                rfid.requests = 1;
                rfid.replies = 1;
                IbuttonResult key;
                key.key = QByteArray::fromHex("01A1B2C3D4E5F6") + char(unit);
                key.replies = 1;
                CardResult card;
                card.tracks = {QStringLiteral("%B6225880%1^ZHANG/SAN^2612?").arg(unit),
                               QStringLiteral(";6225880%1=2612?").arg(unit),
                               QStringLiteral("+99%1?").arg(unit)};
                card.replies = 1;
                const bool failing = attempt == 0 && retested;
                if (failing && fault < 2)
                    card.tracks[2] = kNoResult;
                else if (failing && fault == 2)
                    rfid.number.reset();
                else if (failing && fault == 3)
                    key.replies = 0;
                const QString track2 = card.tracks[1];
                if (failing && fault == 5)
                    card.tracks[1].remove(card.tracks[1].size() - 3, 1);
                double rfidMs = 38 + unit % 20;
                if (day >= 14 && i % 2 == 1)
                    rfidMs += (day - 13) * 25 + unit % 40;
                if (failing && fault == 4)
                    rfidMs = 342;

                TestRun run;
                run.id = QUuid::createUuid();
                run.serial = QStringLiteral("KV3-%1").arg(260000 + unit);
                run.operatorName = operators[day % 3];
                run.station = QStringLiteral("线体1-工位%1").arg(1 + i % 2);
                run.version = softwareVersion();
                run.test = kAutoTest;
                run.start = start;
                run.steps = {readerStep(rfid), readerStep(key), readerStep(card), drawerStep(0)};
                run.steps[0].measurements += replyTime(rfidMs);
                run.steps[1].measurements += replyTime(20 + unit % 7);
                run.steps[2].measurements += replyTime(95 + unit % 30);
                if (checked) {
                    run.profile = kProfile;
                    judge(run.steps[0], QStringLiteral("reply_ms"), QStringLiteral("<= 300"), rfidMs <= 300);
                    if (card.trackRead(1))
                        judge(run.steps[2], QStringLiteral("track2"), track2, card.tracks[1] == track2);
                    if (rfidMs > 300) {
                        run.steps[0].outcome = Outcome::Fail;
                        run.steps[0].reason =
                            QStringLiteral("RFID reply after %1 ms, limit 300 ms").arg(rfidMs);
                    }
                    if (card.trackRead(1) && card.tracks[1] != track2) {
                        run.steps[2].outcome = Outcome::Fail;
                        run.steps[2].reason =
                            QStringLiteral("track 2: expected '%1', read '%2'").arg(track2, card.tracks[1]);
                    }
                }
                qint64 at = 0;
                QStringList reasons;
                for (TestStep& step : run.steps) {
                    step.start = start.addMSecs(at);
                    step.durationMs = 1800 + (unit * 37 + at) % 1400;
                    at += step.durationMs;
                    if (step.outcome != Outcome::Pass)
                        reasons += step.name + QStringLiteral(": ") + step.reason;
                }
                run.durationMs = at;
                run.outcome = reasons.isEmpty() ? Outcome::Pass : Outcome::Fail;
                run.reason = reasons.join(QStringLiteral("; "));
                runs.append(run);
            }
        }
    }
    const TestRun last = runs.last();
    for (int i = 0; i < 4; ++i) {
        TestRun demo = last;
        demo.id = QUuid::createUuid();
        demo.serial = QStringLiteral("KV3-DEMO-%1").arg(i + 1);
        demo.mode = RunMode::Demo;
        demo.start = last.start.addSecs(600 * (i + 1));
        demo.steps[2].outcome = i % 2 ? Outcome::Pass : Outcome::Fail;
        demo.steps[2].reason = i % 2 ? QString() : QStringLiteral("no reply");
        demo.outcome = demo.steps[2].outcome;
        demo.reason = i % 2 ? QString() : QStringLiteral("card: no reply");
        for (TestStep& step : demo.steps)
            step.start = step.start.addSecs(600 * (i + 1));
        runs.append(demo);
    }
    return runs;
}

bool save(QWidget& window, const QDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "kv3-records-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The made-up runs on the line's server, from four stations, and its yield per station.
bool lineScreenshots(const QString& uri, const QDir& dir)
{
    const auto address = parseLineAddress(uri);
    auto connection = address ? LineConnection::open(address.value())
                              : StoreResult<std::unique_ptr<LineConnection>>(address.error());
    StoreStatus fault = connection ? StoreStatus() : StoreStatus(connection.error());
    if (!fault) {
        if (const auto setUp = setUpServer(*connection.value()); !setUp)
            fault = setUp.error();
    }
    // Station 4 gets most of the units that fail at first, so the stations differ.
    QList<TestRun> runs = madeUpRuns();
    QSet<QString> failing;
    for (const TestRun& run : std::as_const(runs)) {
        if (run.outcome != Outcome::Pass)
            failing.insert(run.serial);
    }
    for (TestRun& run : runs) {
        const int unit = run.serial.right(3).toInt();
        run.station = QStringLiteral("线体1-工位%1")
                          .arg(failing.contains(run.serial) && unit % 3 != 0 ? 4 : 1 + unit % 4);
    }
    for (qsizetype first = 0; !fault && first < runs.size(); first += 500)
        fault = sendRuns(*connection.value(), runs.mid(first, 500));
    if (fault) {
        std::fprintf(stderr, "kv3-records-screenshots: %s\n", qPrintable(fault->message));
        return false;
    }
    connection.value().reset();

    records::RecordsWindow window(uri);
    window.resize(1100, 720);
    window.show();
    settle();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("detailTabs"));
    tabs->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("stationTab")));
    settle();
    return save(window, dir, QStringLiteral("records-line-stations.png"));
}

// The process control tab over a record file's demo runs: the chart of the first
// reader with an open signal, and the p-chart below it.
bool controlScreenshot(const QString& database, const QDir& dir)
{
    records::RecordsWindow window(database);
    window.resize(1100, 900);
    window.show();
    auto* mode = window.findChild<QComboBox*>(QStringLiteral("modeCombo"));
    mode->setCurrentIndex(mode->findData(modeName(RunMode::Demo)));
    window.refresh();
    window.findChild<QTabWidget*>(QStringLiteral("detailTabs"))
        ->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("controlTab")));
    settle();
    return save(window, dir, QStringLiteral("records-control.png"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The settings of the records window's own (the profile in force for the chart).
    QCoreApplication::setOrganizationName(QStringLiteral("kv3-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kv3-bench"));
    kv3::installTranslation(app);
    QStringList arguments = app.arguments().mid(1);
    QString server;
    if (const qsizetype option = arguments.indexOf(QStringLiteral("--server")); option >= 0) {
        server = arguments.value(option + 1);
        arguments.remove(option, std::min<qsizetype>(2, arguments.size() - option));
    }
    QString control;
    if (const qsizetype option = arguments.indexOf(QStringLiteral("--control")); option >= 0) {
        control = arguments.value(option + 1);
        arguments.remove(option, std::min<qsizetype>(2, arguments.size() - option));
    }
    const QDir dir(QDir(arguments.isEmpty() ? QStringLiteral("docs/screenshots/records") : arguments.first())
                       .absolutePath());
    if (!control.isEmpty())
        return QDir().mkpath(dir.path()) && controlScreenshot(control, dir) ? 0 : 1;
    QTemporaryDir work;
    if (!QDir().mkpath(dir.path()) || !work.isValid()) {
        std::fprintf(stderr, "kv3-records-screenshots: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }
    const QString database = work.filePath(QStringLiteral("records.sqlite"));
    const QList<TestRun> runs = madeUpRuns();
    QString slowUnit;
    for (const TestRun& run : runs) {
        if (slowUnit.isEmpty() && run.steps[0].outcome == Outcome::Fail &&
            run.steps[0].reason.startsWith(u'R'))
            slowUnit = run.serial;
    }
    {
        auto store = RecordStore::open(database);
        const StoreStatus fault = store ? store.value()->writeRuns(runs) : StoreStatus(store.error());
        if (fault) {
            std::fprintf(stderr, "kv3-records-screenshots: %s\n", qPrintable(fault->message));
            return 1;
        }
    }

    records::RecordsWindow window(database);
    window.resize(1100, 720);
    window.show();
    settle();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("detailTabs"));
    auto* serial = window.findChild<QLineEdit*>(QStringLiteral("serialEdit"));
    bool ok = true;
    // A unit that failed its card step and passed on the retest.
    serial->setText(QStringLiteral("KV3-260026"));
    window.refresh();
    settle();
    ok &= save(window, dir, QStringLiteral("records-steps.png"));
    tabs->setCurrentIndex(1);
    settle();
    ok &= save(window, dir, QStringLiteral("records-history.png"));
    serial->clear();
    window.refresh();
    tabs->setCurrentIndex(2);
    settle();
    ok &= save(window, dir, QStringLiteral("records-yield.png"));
    tabs->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("paretoTab")));
    settle();
    ok &= save(window, dir, QStringLiteral("records-pareto.png"));
    tabs->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("profileTab")));
    settle();
    ok &= save(window, dir, QStringLiteral("records-profiles.png"));
    // Station 2's readers alone: its RFID reader slowing down in the last week.
    auto* station = window.findChild<QComboBox*>(QStringLiteral("stationCombo"));
    station->setCurrentIndex(station->findData(QStringLiteral("线体1-工位2")));
    window.refresh();
    tabs->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("replyTab")));
    settle();
    ok &= save(window, dir, QStringLiteral("records-reply-times.png"));
    station->setCurrentIndex(0);
    // A unit whose RFID reply came too late: the reading in red, its verdict in words.
    serial->setText(slowUnit);
    window.refresh();
    tabs->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("stepsTab")));
    if (auto* runs = window.findChild<QTableView*>(QStringLiteral("runsView")))
        runs->selectRow(1); // the first run, the one that failed
    settle();
    ok &= save(window, dir, QStringLiteral("records-limit-fail.png"));
    serial->clear();
    // The demo runs apart: their mode in the list, and the charts of demo runs only.
    auto* mode = window.findChild<QComboBox*>(QStringLiteral("modeCombo"));
    mode->setCurrentIndex(mode->findData(modeName(RunMode::Demo)));
    window.refresh();
    tabs->setCurrentIndex(2);
    settle();
    ok &= save(window, dir, QStringLiteral("records-demo.png"));
    if (!server.isEmpty())
        ok &= lineScreenshots(server, dir);
    return ok ? 0 : 1;
}
