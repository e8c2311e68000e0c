// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic test page over many runs (no descriptor, thread or memory left behind),
// a log file that cannot be saved, and the access code that reveals the report log.
#include "AutoTestFixture.h"
#include "printing/PrintServer.h"

#include <QScopeGuard>
#include <QThreadPool>
#include <malloc.h>

namespace {

int procCount(const char* folder)
{
    return static_cast<int>(
        QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

int objectsUnder(const QObject* object)
{
    int count = 1;
    for (const QObject* child : object->children())
        count += objectsUnder(child);
    return count;
}

// Every QObject the application and its windows own: a child left behind by each run
// (a timer, a session, a dialog) is the usual way a Qt program grows.
int liveObjects()
{
    int count = objectsUnder(QCoreApplication::instance());
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->parent())
            count += objectsUnder(window);
    }
    return count;
}

// Qt's own image code works on the global thread pool, which keeps up to one idle
// thread per core (each with its wake-up descriptor) for half a minute: how many are
// there says how many cores the machine has, not what a run left behind.
void endPooledThreads()
{
    QThreadPool::globalInstance()->waitForDone();
}

// Bytes the heap has handed out and not had back. Resident memory would not do: the
// allocator keeps freed pages, and the kernel counts pages, not objects.
long heapInUse()
{
    return static_cast<long>(::mallinfo2().uordblks);
}

// Many whole runs, as a bench PC does over a day: no descriptor, thread or memory may
// pile up. KV3_SOAK_RUNS sets the count (1000 by default).
TEST_F(AutoTestRun, ASoakOfWholeRunsLeavesNoDescriptorThreadOrMemoryBehind)
{
    const int runs =
        qEnvironmentVariableIsSet("KV3_SOAK_RUNS") ? qEnvironmentVariableIntValue("KV3_SOAK_RUNS") : 1000;
    answerEveryRequest();
    // The print server's time limit is not what this measures: on a machine busy enough
    // that one of a thousand drawer kicks waits over 5 s for the test's CUPS server, the
    // run would fail with "no printer" and hide what the soak is for.
    kv3::setPrintServerTimeout(60s);
    const auto restoreTimeout = qScopeGuard([] { kv3::setPrintServerTimeout({}); });
    const auto settled = [](int fds, int threads, int objects) {
        // The log's print goes out on a thread of its own, and objects go with deleteLater:
        // let them finish. The first run's print may still have been on its way when the
        // counts were taken, so what piles up is what goes above them.
        return kv3test::waitUntil(
            [&] {
                endPooledThreads();
                return procCount("/proc/self/fd") <= fds && procCount("/proc/self/task") <= threads &&
                       liveObjects() <= objects;
            },
            10s);
    };
    const auto runOnce = [this] {
        // Both logs are emptied between runs (as the operator may), and the test's own
        // records of the printed logs and of the requests, so that the memory figure is
        // what a run leaves behind, not the text that is rightly kept.
        ui().mmoAutoLog->clear();
        ui().mmoLog->clear();
        logCapture.forgetJobs();
        sim->clearReceived();
        run();
    };
    runOnce(); // the first run sets up what lives for the whole process (fonts, print connections)
    ASSERT_TRUE(logCapture.waitForJobs(1));
    logCapture.forgetJobs();
    endPooledThreads();
    const int fds = procCount("/proc/self/fd");
    const int threads = procCount("/proc/self/task");
    const int objects = liveObjects();
    // The heap is read halfway and at the end: what the first half grows to includes the
    // bounded history the simulated terminal keeps and caches that fill once.
    long heapHalfway = 0;
    for (int i = 0; i < runs; ++i) {
        if (i == runs / 2)
            heapHalfway = heapInUse();
        runOnce();
    }
    EXPECT_TRUE(errorBoxes.empty()) << errorBoxes.front().text.toStdString();
    EXPECT_TRUE(settled(fds, threads, objects))
        << procCount("/proc/self/fd") << " descriptors (" << fds << " before), "
        << procCount("/proc/self/task") << " threads (" << threads << " before), " << liveObjects()
        << " objects (" << objects << " before)";
    const long growth = heapInUse() - heapHalfway;
    const int laterRuns = runs - runs / 2;
    std::printf("soak: %d runs, heap in use %+ld bytes over the last %d, %.1f bytes per run\n", runs, growth,
                laterRuns, static_cast<double>(growth) / laterRuns);
    RecordProperty("runs", runs);
    RecordProperty("heap_growth_bytes", static_cast<int>(growth));
    // Qt itself keeps up to about 1 KiB a run on this platform (a connection for each
    // activation of the prompt, the offscreen backing store's bookkeeping: measured with
    // heaptrack); a run's replies, log text or session left behind come on top of it.
    EXPECT_LT(growth, 4096L * laterRuns)
        << "the heap grew by " << growth << " bytes in " << laterRuns << " runs";
}

TEST_F(AutoTestRun, AFailedSaveLeavesTheLastSavedFileAsItWas)
{
    run();
    const QByteArray firstSave = savedLog();
    ASSERT_EQ(firstSave, demoLogFile(logLines()));
    ASSERT_TRUE(logCapture.waitForJobs(1));

    // Root writes into any folder, but not past the file size limit: the second save,
    // twice as long, fails while it writes.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(firstSave.size() + 1);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    run();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(errorTexts(), std::vector<QString>{QStringLiteral("Cannot create file \"%1\". %2.")
                                                     .arg(QDir::toNativeSeparators(logPath()),
                                                          QString::fromLocal8Bit(std::strerror(EFBIG)))});
    EXPECT_EQ(logLines().size(), 16);
    EXPECT_EQ(savedLog(), firstSave);
    // No temporary file: only the log and the mark of the window's hold on it.
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden),
              (QStringList{kv3::kAutoLogFileName, kv3::kAutoLogFileName + ".lock"}));
    EXPECT_EQ(newJobs(kDefaultQueue).size(), 1);
}

// The access code, from a settings file of the test's own.
class AutoTestAccessCode : public AutoTestRun
{
protected:
    void SetUp() override
    {
        AutoTestRun::SetUp();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("kv3-auto-test"));
        startPosition = kv3->pos();
    }

    void TearDown() override
    {
        QSettings().remove(kv3::kAccessCodeKey);
        AutoTestRun::TearDown();
    }

    // Presses "+" with text in the log; true when that revealed the report log.
    bool pressWithLog(const QString& text)
    {
        ui().mmoAutoLog->setPlainText(text);
        ui().btnAutoRFID->click();
        const bool revealed = ui().GroupBox1->isVisible();
        EXPECT_EQ(ui().mmoAutoLog->toPlainText(), revealed ? QString() : text);
        EXPECT_EQ(kv3->size(), revealed ? QSize(929, 477) : QSize(670, 477));
        EXPECT_EQ(kv3->pos(), startPosition);
        return revealed;
    }

    QTemporaryDir settingsDir;
    QPoint startPosition;
};

TEST_F(AutoTestAccessCode, OnlyTheCodeAloneOnTheFirstLineRevealsTheReportLog)
{
    for (const QString& text : {QString(), QStringLiteral("302718 "), QStringLiteral(" 302718"),
                                QStringLiteral("x\n302718"), QStringLiteral("3027181")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(pressWithLog(text));
    }
    EXPECT_TRUE(pressWithLog(QStringLiteral("302718\n 12:00:00: RFID读取>> ")));
    EXPECT_TRUE(pressWithLog(QStringLiteral("302718"))); // once more: the log is only cleared again

    // Once shown the panel stays, whatever the log holds.
    ui().mmoAutoLog->setPlainText(QStringLiteral("kept"));
    ui().btnAutoRFID->click();
    EXPECT_TRUE(ui().GroupBox1->isVisible());
    EXPECT_EQ(ui().mmoAutoLog->toPlainText(), QStringLiteral("kept"));
    EXPECT_EQ(kv3->size(), QSize(929, 477));
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(AutoTestAccessCode, AChangedSettingReplacesTheBuiltInCode)
{
    QSettings().setValue(kv3::kAccessCodeKey, QStringLiteral("445566"));
    EXPECT_FALSE(pressWithLog(QStringLiteral("302718")));
    EXPECT_TRUE(pressWithLog(QStringLiteral("445566")));
}

} // namespace
