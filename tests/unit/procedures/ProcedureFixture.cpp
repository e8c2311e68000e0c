// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcedureFixture.h"

#include "SimulatedTerminalControl.h"
#include "hid/HidController.h"
#include "procedures/TimeScale.h"

void ScriptedPrompt::ask(const QString& text, std::chrono::milliseconds interval)
{
    calls.push_back(QStringLiteral("ask %1 %2").arg(text).arg(interval.count()));
    loop.ask(text, interval);
}

void ScriptedPrompt::closeAfter(std::chrono::milliseconds interval)
{
    calls.push_back(QStringLiteral("close %1").arg(interval.count()));
    loop.closeAfter(interval);
}

void ScriptedPrompt::tell(const QString& text)
{
    calls.push_back(QStringLiteral("tell %1").arg(text));
    loop.tell(text);
}

void ScriptedPrompt::wait()
{
    calls.push_back(QStringLiteral("wait"));
    loop.wait();
}

const double ProcedureTest::kScale = [] {
    bool ok = false;
    const double scale = qEnvironmentVariable("KV3_TEST_TIME_SCALE").toDouble(&ok);
    return ok && scale > 0 ? scale : 0.02;
}();

void ProcedureTest::SetUp()
{
    kv3::setTimeScale(kScale);
}

void ProcedureTest::TearDown()
{
    terminal.reset();
    kv3::setTimeScale(1.0);
}

void ProcedureTest::start(std::unique_ptr<hid::SimulatedTerminal> simulated)
{
    simulated->setTimeScale(kScale);
    sim = simulated.get();
    const bool pluggedIn = sim->isPluggedIn();
    terminal = std::make_unique<kv3::Terminal>(std::move(simulated));
    terminal->setTraceSink([this](const QString& entry) { traces.push_back(entry); });
    if (pluggedIn) {
        ASSERT_TRUE(kv3test::waitUntil([this] { return terminal->controller().deviceCount() > 0; }));
    }
}
