// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal pulled out at every phase of every reader test: the tool neither
// crashes nor hangs past the prompt's own time-out, forgets the device at check-in,
// finds it again once it is back, and leaves no descriptor or thread behind.
#include "GuiTestSupport.h"
#include "forms/MainFormUi.h"
#include "forms/Message.h"
#include "procedures/TimeScale.h"
#include "sim/SimulatedTerminal.h"
#include "tests/fakes/SimulatedTerminalControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <functional>

using namespace std::chrono_literals;

namespace {

int openDescriptors()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

QString threadNames()
{
    QStringList names;
    for (const QString& t :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/comm").arg(t));
        f.open(QIODevice::ReadOnly);
        names << QString::fromUtf8(f.readAll()).trimmed();
    }
    return names.join(u',');
}

int threads()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

enum class Phase
{
    BeforeLookup,
    AfterCheckOut,
    WhilePromptWaits,
    DuringCheckIn
};

enum class Reader
{
    Rfid,
    Ibutton,
    Card
};

// Calls back on the prompt's first show and every hide.
class PromptWatch : public QObject
{
public:
    std::function<void()> onFirstShow;
    std::function<void()> onHide;
    int shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && shows++ == 0 && onFirstShow)
            onFirstShow();
        if (event->type() == QEvent::Hide && onHide)
            onHide();
        return QObject::eventFilter(watched, event);
    }
};

class FaultDrillTest : public GuiTest, public ::testing::WithParamInterface<std::tuple<Reader, Phase>>
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        kv3::setTimeScale(0.02);
        auto backend = std::make_unique<hid::SimulatedTerminal>();
        terminal = backend.get();
        terminal->setTimeScale(0.02);
        kv3 = mainWindowOn(std::move(backend), kv3::kDesignDpi);
        prompt = &kv3->prompt();
        prompt->installEventFilter(&watch);
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        prompt = nullptr;
        kv3.reset();
        GuiTest::TearDown();
    }

    QPushButton* button(Reader reader) const
    {
        const Controls ui = controlsOf(*kv3);
        return reader == Reader::Rfid      ? ui.btnRFIDRead
               : reader == Reader::Ibutton ? ui.btnIbuttonRead
                                           : ui.btnCardRead;
    }

    // Every terminal entry of the controller's list, plugged in or not.
    int terminalEntries() const
    {
        int n = 0;
        for (int i = 0; i < kv3->terminal().controller().deviceCount(); ++i)
            n += kv3->terminal().controller().deviceAt(i)->Attributes().ProductID == 0x5840 ? 1 : 0;
        return n;
    }

    hid::SimulatedTerminal* terminal = nullptr;
    std::unique_ptr<TKV3> kv3;
    TfrmMessage* prompt = nullptr; // child of the main window
    PromptWatch watch;
};

TEST_P(FaultDrillTest, UnpluggedTerminalIsForgottenAndFoundAgain)
{
    const auto [reader, phase] = GetParam();
    terminal->setAnswerToAll(hid::Answer::silent());
    const int fdsBefore = openDescriptors();
    const int threadsBefore = threads();

    const auto unplug = [this] { terminal->unplug(); };
    switch (phase) {
    case Phase::BeforeLookup:
        unplug();
        QCoreApplication::processEvents();
        break;
    case Phase::AfterCheckOut:
        watch.onFirstShow = unplug;
        break;
    case Phase::WhilePromptWaits:
        watch.onFirstShow = [this, unplug] { QTimer::singleShot(10ms, prompt, unplug); };
        break;
    case Phase::DuringCheckIn: {
        // The last prompt's close is followed by the check-in.
        const int lastShow = reader == Reader::Rfid ? 9 : reader == Reader::Card ? 3 : 1;
        watch.onHide = [this, lastShow, unplug] {
            if (watch.shows == lastShow)
                unplug();
        };
        break;
    }
    }

    QElapsedTimer elapsed;
    elapsed.start();
    button(reader)->click();
    // Nine 1.2 s prompts at the test scale is the longest any of these may take.
    EXPECT_LT(elapsed.elapsed(), 3000);
    if (phase == Phase::BeforeLookup) {
        ASSERT_EQ(errorBoxes.size(), 1u);
        EXPECT_EQ(errorBoxes[0].text, QStringLiteral("没有发现设备."));
    } else {
        EXPECT_TRUE(errorBoxes.empty());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(terminalEntries(), 0); // discarded at the check-in (or gone before the lookup)
    EXPECT_EQ(kv3->terminal().controller().NumCheckedInDevices(), kv3->terminal().controller().deviceCount());

    // Plugged in again: the next test finds it and gets its answer.
    watch.onFirstShow = nullptr;
    watch.onHide = nullptr;
    terminal->setAnswerToAll(std::nullopt);
    terminal->setAnswer(hid::Request::Ibutton, hid::Answer::data({0x01, 0x02}));
    terminal->plugIn();
    ASSERT_TRUE(kv3test::waitUntil([this] { return terminalEntries() == 1; }));
    errorBoxes.clear();
    controlsOf(*kv3).btnIbuttonRead->click();
    EXPECT_TRUE(errorBoxes.empty());
    EXPECT_TRUE(controlsOf(*kv3).lblIbuttonID->text().startsWith(QStringLiteral("01 02 ")));

    // The terminal's end of a connection closes on its own thread once it sees the hang-up.
    EXPECT_TRUE(
        kv3test::waitUntil([&] { return openDescriptors() == fdsBefore && threads() == threadsBefore; }, 2s))
        << openDescriptors() << " descriptors, " << fdsBefore << " before; threads now "
        << threadNames().toStdString() << ", " << threadsBefore << " before";
}

std::string drillName(const ::testing::TestParamInfo<std::tuple<Reader, Phase>>& info)
{
    static const char* const readers[] = {"Rfid", "Ibutton", "Card"};
    static const char* const phases[] = {"BeforeLookup", "AfterCheckOut", "WhilePromptWaits",
                                         "DuringCheckIn"};
    return std::string(readers[static_cast<int>(std::get<0>(info.param))]) +
           phases[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EveryReaderAndPhase, FaultDrillTest,
                         ::testing::Combine(::testing::Values(Reader::Rfid, Reader::Ibutton, Reader::Card),
                                            ::testing::Values(Phase::BeforeLookup, Phase::AfterCheckOut,
                                                              Phase::WhilePromptWaits, Phase::DuringCheckIn)),
                         drillName);

} // namespace
