// SPDX-License-Identifier: GPL-3.0-or-later
// CPU spent by the whole process while the window sits idle after each reader test,
// with the prompt's interval as the test's last reply left it: 1 ms after an RFID test
// that ends on a failure reply, 1000 ms after a card read, 100 ms after an iButton read.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "ProcStatus.h"
#include "forms/MainForm.h"
#include "forms/Message.h"
#include "hid/HidController.h"
#include "procedures/TimeScale.h"
#include "sim/SimulatedTerminal.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <string>

namespace bench {

namespace {

constexpr int kSamples = 5;
constexpr std::chrono::seconds kSample{1};

// The share of a core that the whole process takes while its event loop runs for one sample.
double idleShare()
{
    QEventLoop loop;
    QTimer::singleShot(kSample, &loop, &QEventLoop::quit);
    const double cpuBefore = cpuSeconds();
    const Clock::time_point start = Clock::now();
    loop.exec();
    const double wall = ms(Clock::now() - start) / 1000.0;
    return (cpuSeconds() - cpuBefore) / wall * 100.0;
}

} // namespace

int runIdleCost()
{
    const ToolFolder folder;
    kv3::setTimeScale(1.0);
    auto terminal = std::make_unique<hid::SimulatedTerminal>();
    // Every request answered at once: the RFID reader finds no card, each track and the
    // key are read.
    terminal->setAnswer(hid::Request::Rfid, hid::Answer::cardFailure());
    for (const hid::Request track : {hid::Request::Track1, hid::Request::Track2, hid::Request::Track3})
        terminal->setAnswer(track, hid::Answer::track(";6011000990139424=2512?"));
    terminal->setAnswer(hid::Request::Ibutton,
                        hid::Answer::data({0x01, 0x5A, 0x3C, 0x7E, 0x10, 0x00, 0x00, 0xB2}));
    const auto form = TKV3::create(std::make_unique<kv3::Terminal>(std::move(terminal)));
    TfrmMessage& prompt = form->prompt();
    form->show();
    if (!waitForSignal(&form->terminal().controller(), &hid::HidController::devicesChanged,
                       std::chrono::seconds(5)))
        return 1;

    struct ReaderTest
    {
        const char* name;
        std::function<void()> run;
    };
    const ReaderTest tests[] = {
        {"RFID test ending on a failure reply", [&] { form->btnRFIDReadClick(); }},
        {"card test", [&] { form->btnCardReadClick(); }},
        {"iButton test", [&] { form->btnIbuttonReadClick(); }},
    };
    for (const ReaderTest& test : tests) {
        test.run();
        std::vector<double> shares;
        for (int i = 0; i < kSamples; ++i)
            shares.push_back(idleShare());
        const Summary share = summarize(shares);
        const std::string figure = std::string("idle after the ") + test.name + " (prompt interval " +
                                   std::to_string(prompt.interval()) + " ms): CPU";
        printRow(figure + ", median", share.median, "% of a core", share.samples);
        printRow(figure + ", max", share.max, "% of a core", share.samples);
    }
    return 0;
}

} // namespace bench
