// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the station runner record the same test alike: each test run from
// its page and from kv3-test's runner, both on the demo terminal, leaves runs with the
// same steps and the same measurement keys.
#include "PrintPageFixture.h"
#include "hid/HidController.h"
#include "link/Terminal.h"
#include "procedures/LoopPrompt.h"
#include "procedures/TimeScale.h"
#include "records/RecordQueries.h"
#include "records/RecordStore.h"
#include "records/RecordWriter.h"
#include "records/TestCatalog.h"
#include "sim/DemoTerminal.h"
#include "station/StationRunner.h"

#include <QPlainTextEdit>

namespace {

QList<kv3::TestRun> runsIn(const QString& path)
{
    QList<kv3::TestRun> runs;
    auto store = kv3::RecordStore::open(path, kv3::RecordStore::Access::Read);
    EXPECT_TRUE(store.ok()) << store.error().message.toStdString();
    if (!store)
        return runs;
    store.value()->forEachRun({}, kv3::RunOrder::OldestFirst, [&](const kv3::TestRun& run) {
        runs.append(run);
        return true;
    });
    return runs;
}

// A run's shape: its test and outcome, then each step's name, outcome and keys.
std::string shapeOf(const kv3::TestRun& run)
{
    QStringList shape{run.test + u' ' + kv3::outcomeName(run.outcome)};
    for (const kv3::TestStep& step : run.steps) {
        QStringList keys;
        for (const kv3::Measurement& m : step.measurements)
            keys += kv3::measurementKey(m);
        shape += step.name + u' ' + kv3::outcomeName(step.outcome) + u' ' + keys.join(u',');
    }
    return shape.join(QStringLiteral(" | ")).toStdString();
}

class WindowAndRunner : public PrintPageTest
{
protected:
    void TearDown() override
    {
        kv3::setTimeScale(1.0);
        PrintPageTest::TearDown();
    }
};

TEST_F(WindowAndRunner, RecordTheSameTestWithTheSameStepsAndKeys)
{
    constexpr double kScale = 0.05;
    kv3::setTimeScale(kScale);
    writePicture(QStringLiteral("kv3.bmp"), kPictureSize);
    {
        auto demo = hid::makeDemoTerminal();
        demo->setTimeScale(kScale);
        kv3 = mainWindowOn(std::move(demo), kv3::kDesignDpi, recordSetup());
    }
    kv3->terminal().controller().refresh();
    kv3->show();
    serialField(*kv3)->setText(QStringLiteral("KV3-000001"));
    const Controls ui = controlsOf(*kv3);
    ui.btnShowRFID->click();
    ui.btnRFIDRead->click();
    ui.btnShowCard->click();
    ui.btnCardRead->click();
    ui.btnShowIbutton->click();
    ui.btnIbuttonRead->click();
    ui.btnShowGuest->click();
    ui.cbbGuestType->setCurrentIndex(0);
    ui.mmGuest->setPlainText(QStringLiteral("欢迎光临"));
    ui.btnGuest->click();
    ui.btnShowDrawer->click();
    ui.btnDrawer->click();
    ui.btnShowPrintf->click();
    ui.rbPrintAll->click();
    ui.btnPrint->click();
    ui.btnShowAuto->click();
    ui.btnAutoStart->click();
    EXPECT_TRUE(errorBoxes.empty()) << errorBoxes.front().text.toStdString();
    const QList<kv3::TestRun> fromWindow = recordedRuns(*kv3);
    // The window's automatic test holds the log file of the folder while it is open.
    kv3.reset();

    const QList<QStringList> runs{
        {"rfid"},        {"card"},
        {"ibutton"},     {"display", "欢迎光临"},
        {"drawer", "0"}, {"picture", "Image/kv3.bmp"},
        {"auto"},
    };
    const QString database = recordsDir.filePath(QStringLiteral("runner.sqlite"));
    {
        auto demo = hid::makeDemoTerminal();
        demo->setTimeScale(kScale);
        kv3::Terminal terminal(std::move(demo));
        terminal.controller().refresh();
        kv3::LoopPrompt prompt;
        kv3::RecordWriter writer(database);
        for (const QStringList& words : runs) {
            SCOPED_TRACE(words.join(u' ').toStdString());
            const auto parsed = station::parseOptions(QStringList{"kv3-test", "--demo"} + words);
            ASSERT_TRUE(std::holds_alternative<station::Options>(parsed));
            const station::Options options = std::get<station::Options>(parsed);
            kv3::RunIdentity who;
            who.serial = QStringLiteral("KV3-000001");
            who.operatorName = QStringLiteral("王工");
            who.station = QStringLiteral("bench-1");
            who.mode = kv3::RunMode::Demo;
            station::StationRunner runner(options, terminal, prompt, writer, who);
            const station::RunRecord record = runner.runOnce();
            EXPECT_TRUE(record.passed) << record.reason.toStdString();
        }
        EXPECT_FALSE(writer.waitUntilWritten());
    }
    const QList<kv3::TestRun> fromRunner = runsIn(database);

    ASSERT_EQ(fromWindow.size(), runs.size());
    ASSERT_EQ(fromRunner.size(), runs.size());
    for (qsizetype i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].join(u' ').toStdString());
        EXPECT_EQ(fromWindow[i].test, runs[i].front());
        EXPECT_EQ(shapeOf(fromWindow[i]), shapeOf(fromRunner[i]));
        EXPECT_EQ(fromWindow[i].reason.toStdString(), fromRunner[i].reason.toStdString());
    }
    // A reader test times the reply it credits, from the window and from the runner.
    for (qsizetype i = 0; i < 3; ++i) {
        for (const kv3::TestRun& run : {fromWindow[i], fromRunner[i]}) {
            const QList<kv3::Measurement>& measured = run.steps[0].measurements;
            const auto reply =
                std::find_if(measured.cbegin(), measured.cend(), [](const kv3::Measurement& m) {
                    return kv3::measurementKey(m) == QLatin1String("reply_ms");
                });
            ASSERT_NE(reply, measured.cend()) << run.test.toStdString();
            EXPECT_GT(reply->number.value_or(0), 0) << run.test.toStdString();
        }
    }
    // The picture as each names it; the cut the same.
    EXPECT_EQ(measurementsOf(fromWindow[5].steps[0]), "picture=Image\\kv3.bmp cut=full");
    EXPECT_EQ(measurementsOf(fromRunner[5].steps[0]), "picture=Image/kv3.bmp cut=full");
}

} // namespace
