// SPDX-License-Identifier: GPL-3.0-or-later
// The window's test records, from the automatic test page: each run step by step with
// the serial of the serial field, Enter from a barcode scanner starting it, a serial the
// pattern refuses, and databases that cannot be written, which never stop the testing.
#include "AutoTestFixture.h"
#include "forms/SerialBar.h"
#include "records/RecordExport.h"
#include "records/RecordQueries.h"
#include "records/RecordStore.h"

#include <QBuffer>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

QStringList stepNames(const kv3::TestRun& run)
{
    QStringList names;
    for (const kv3::TestStep& step : run.steps)
        names += step.name + u' ' + kv3::outcomeName(step.outcome);
    return names;
}

TEST_F(AutoTestRun, EachRunIsRecordedStepByStepWithTheSerial)
{
    answerEveryRequest();
    serialField(*kv3)->setText(QStringLiteral("KV3-'<&>\"，序列"));
    ui().spnAutoRuns->setValue(2);
    run();
    // Stopped during its first step, then without the terminal.
    whilePromptShows(QStringLiteral("RFID请刷卡..."), [&] { postClick(ui().btnAutoStop); });
    ui().spnAutoRuns->setValue(1);
    run();
    sim->unplug();
    ASSERT_TRUE(kv3test::waitUntil([&] { return kv3->terminal().controller().deviceCount() == 0; }));
    run();
    EXPECT_EQ(errorTexts(), std::vector<QString>{QStringLiteral("没有发现设备.")});

    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    ASSERT_EQ(runs.size(), 4);
    for (const kv3::TestRun& run : runs) {
        EXPECT_EQ(run.test, "auto");
        EXPECT_EQ(run.serial, QStringLiteral("KV3-'<&>\"，序列"));
        EXPECT_EQ(run.operatorName, "王工");
        EXPECT_EQ(run.station, "bench-1");
        EXPECT_EQ(run.mode, kv3::RunMode::Demo);
        EXPECT_FALSE(run.version.isEmpty());
    }
    const QStringList whole{"rfid pass", "ibutton pass", "card pass", "drawer pass"};
    EXPECT_EQ(stepNames(runs[0]), whole);
    EXPECT_EQ(stepNames(runs[1]), whole);
    EXPECT_EQ(runs[1].outcome, kv3::Outcome::Pass);
    EXPECT_EQ(measurementsOf(runs[1].steps[0]).left(40), "card=9A123456 number=-1710082986 request");
    EXPECT_EQ(measurementsOf(runs[1].steps[3]), "drawer=0");
    EXPECT_EQ(stepNames(runs[2]), QStringList{"rfid pass"});
    EXPECT_EQ(runs[2].outcome, kv3::Outcome::Aborted);
    EXPECT_EQ(stepNames(runs[3]), QStringList{"rfid not-ready"});
    EXPECT_EQ(runs[3].outcome, kv3::Outcome::NotReady);
    EXPECT_EQ(runs[3].reason, QStringLiteral("没有发现设备"));
}

// Stopped from the prompt at the second swipe: the card step was cut short, not failed.
// The unit then passes: its first finished run is that pass, and nothing failed anywhere.
TEST_F(AutoTestRun, AStepStoppedFromItsPromptIsNotRunInTheCountersTheRecordsAndTheExports)
{
    answerEveryRequest();
    sim->setAnswer(Request::Track2, Answer::silent());
    serialField(*kv3)->setText(QStringLiteral("KV3-000042"));
    whilePromptShows(QStringLiteral("请再次刷卡..."), [&] { QTest::keyClick(prompt, Qt::Key_Escape); });
    run();
    EXPECT_EQ(counters(), (std::vector<QString>{"1", "0", "1", "0", "0", "0"}));
    answerEveryRequest();
    run();
    EXPECT_EQ(counters(), (std::vector<QString>{"2", "0", "2", "0", "1", "0"}));

    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(stepNames(runs[0]), (QStringList{"rfid pass", "ibutton pass", "card aborted"}));
    EXPECT_EQ(runs[0].steps[2].reason, "stopped by the operator");
    EXPECT_EQ(runs[0].outcome, kv3::Outcome::Aborted);
    EXPECT_EQ(runs[1].outcome, kv3::Outcome::Pass);

    auto store = kv3::RecordStore::open(databasePath(), kv3::RecordStore::Access::Read);
    ASSERT_TRUE(store.ok());
    kv3::RunFilter demo;
    demo.mode = kv3::modeName(kv3::RunMode::Demo);
    const auto yield = store.value()->firstPassYield(demo);
    ASSERT_TRUE(yield.ok());
    ASSERT_EQ(yield.value().size(), 1);
    EXPECT_EQ(yield.value()[0].units, 1);
    EXPECT_EQ(yield.value()[0].passedFirstTime, 1);
    const auto pareto = store.value()->failingMeasurements(demo);
    ASSERT_TRUE(pareto.ok());
    EXPECT_TRUE(pareto.value().isEmpty());
    QBuffer junit;
    junit.open(QIODevice::WriteOnly);
    EXPECT_FALSE(kv3::exportRuns(*store.value(), demo, kv3::ExportFormat::Junit, junit));
    EXPECT_FALSE(junit.data().contains("<failure")) << junit.data().toStdString();
    EXPECT_TRUE(junit.data().contains("stopped by the operator"));
}

// Start pressed again while a series runs (Return held on it) reaches the stop checks,
// where waiting input is handled: it starts nothing.
TEST_F(AutoTestRun, StartPressedDuringASeriesStartsNoRunInsideIt)
{
    answerEveryRequest();
    ui().spnAutoRuns->setValue(2);
    for (const QString& text : {QStringLiteral("读IButton信息"), QStringLiteral("请再次刷卡...")})
        whilePromptShows(text, [&] { postClick(ui().btnAutoStart); });
    run();

    EXPECT_EQ(logLines().filter(QStringLiteral("RFID读取>>")).size(), 2);
    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    ASSERT_EQ(runs.size(), 2);
    for (const kv3::TestRun& run : runs)
        EXPECT_EQ(run.outcome, kv3::Outcome::Pass);
    EXPECT_LE(runs[0].start.addMSecs(runs[0].durationMs), runs[1].start); // one after the other
    EXPECT_TRUE(errorBoxes.empty());
}

// A barcode scanner types the serial and Enter: the run starts; the next scan replaces it.
TEST_F(AutoTestRun, EnterWithASerialStartsTheRunAndTheNextScanReplacesIt)
{
    answerEveryRequest();
    QLineEdit* field = serialField(*kv3);
    QTest::keyClick(field, Qt::Key_Return); // nothing scanned yet
    EXPECT_TRUE(sim->received().empty());

    QTest::keyClicks(field, QStringLiteral("KV3-000001"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(counters(), (std::vector<QString>{"1", "0", "1", "0", "1", "0"}));
    EXPECT_EQ(field->selectedText(), "KV3-000001");
    QTest::keyClicks(field, QStringLiteral("KV3-000002"));
    EXPECT_EQ(field->text(), "KV3-000002");

    // On another page Enter starts nothing.
    ui().btnShowRFID->click();
    QTest::keyClick(field, Qt::Key_Return);
    ui().btnShowAuto->click();
    QTest::keyClick(field, Qt::Key_Return);

    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].serial, "KV3-000001");
    EXPECT_EQ(runs[1].serial, "KV3-000002");
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(AutoTestRun, ASerialThePatternRefusesIsToldAndNothingRuns)
{
    ASSERT_NO_FATAL_FAILURE(build(recordSetup(QStringLiteral("KV3-\\d{6}"))));
    answerEveryRequest();
    QLineEdit* field = serialField(*kv3);
    QTest::keyClicks(field, QStringLiteral("KV3-12"));
    QTest::keyClick(field, Qt::Key_Return);
    ui().btnRFIDRead->click(); // any page's test

    // In the window's language (the station runner says it in English).
    const QString refusal = QStringLiteral(R"(序列号 "KV3-12" 不符合格式 "KV3-\d{6}")");
    EXPECT_EQ(errorTexts(), (std::vector<QString>{refusal, refusal}));
    EXPECT_TRUE(sim->received().empty());
    EXPECT_TRUE(ui().mmoAutoLog->toPlainText().isEmpty());
    EXPECT_TRUE(recordedRuns(*kv3).isEmpty());

    field->setText(QStringLiteral("KV3-000123"));
    ui().btnRFIDRead->click();
    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].test, "rfid");
    EXPECT_EQ(runs[0].serial, "KV3-000123");
}

// A station that requires a serial, with no pattern: an empty field starts nothing.
TEST_F(AutoTestRun, AnEmptySerialWhereOneIsRequiredIsToldAndNothingRuns)
{
    kv3::RecordSetup setup = recordSetup();
    setup.settings.serialRequired = true;
    ASSERT_NO_FATAL_FAILURE(build(setup));
    answerEveryRequest();
    ui().btnRFIDRead->click();
    const std::vector<QString> told = errorTexts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("序列号为空"))) << told[0].toStdString();
    EXPECT_TRUE(sim->received().empty());
    EXPECT_TRUE(recordedRuns(*kv3).isEmpty());

    QTest::keyClicks(serialField(*kv3), QStringLiteral("any-unit-1"));
    ui().btnRFIDRead->click();
    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].serial, "any-unit-1");
}

// The warning with its reason shows in the window; the run goes on as without records.
TEST_F(AutoTestRun, ADatabaseThatCannotBeWrittenShowsItsReasonAndTestingGoesOn)
{
    const struct
    {
        const char* name;
        std::function<QString(const QString& folder)> prepare; // the database's path
        const char* reason;
    } cases[] = {
        {"not a database",
         [](const QString& folder) {
             QFile file(folder + "/records.sqlite");
             EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) > 0);
             return file.fileName();
         },
         "该文件不是记录数据库或已损坏"},
        {"folder cannot be made",
         [](const QString& folder) {
             QFile file(folder + "/plain-file");
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             return file.fileName() + "/records.sqlite";
         },
         "所在的文件夹"},
        {"locked by another program",
         [](const QString& folder) {
             const QString path = folder + "/locked.sqlite";
             EXPECT_TRUE(kv3::RecordStore::open(path).ok());
             return path;
         },
         "另一个程序锁住了数据库"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        kv3::RecordSetup setup = recordSetup();
        setup.settings.databasePath = c.prepare(folder.path());
        const bool locking = QString(c.name).startsWith("locked");
        std::optional<QSqlDatabase> holder;
        const auto release = qScopeGuard([&] {
            holder.reset();
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        });
        if (locking) {
            holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder->setDatabaseName(setup.settings.databasePath);
            ASSERT_TRUE(holder->open());
            ASSERT_TRUE(QSqlQuery(*holder).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        ASSERT_NO_FATAL_FAILURE(build(setup));
        answerEveryRequest();
        run();
        kv3->records().waitUntilWritten();

        EXPECT_EQ(counters(), (std::vector<QString>{"1", "0", "1", "0", "1", "0"}));
        EXPECT_TRUE(errorBoxes.empty());
        const QLabel* warning = kv3->serialBar().lblRecordWarning;
        EXPECT_TRUE(warning->isVisibleTo(kv3.get()));
        EXPECT_TRUE(warning->text().startsWith(QStringLiteral("记录未保存")))
            << warning->text().toStdString();
        EXPECT_TRUE(warning->toolTip().contains(QString::fromUtf8(c.reason)))
            << warning->toolTip().toStdString();
        if (locking) {
            // The other program lets go: the next run is kept and the warning goes.
            QSqlQuery(*holder).exec(QStringLiteral("ROLLBACK"));
            run();
            EXPECT_EQ(recordedRuns(*kv3, setup.settings.databasePath).size(), 1);
            EXPECT_FALSE(warning->isVisibleTo(kv3.get()));
        }
    }
}

} // namespace
