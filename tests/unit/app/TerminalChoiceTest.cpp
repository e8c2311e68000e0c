// SPDX-License-Identifier: GPL-3.0-or-later
// Demo mode is the program's choice: KV3_DEMO=1 and nothing else puts the simulated
// terminal behind the window.
#include "app/TerminalChoice.h"

#include "hid/HidController.h"
#include "sim/SimulatedTerminal.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

bool offersSimulatedTerminal()
{
    return dynamic_cast<hid::SimulatedTerminal*>(&kv3::chosenTerminal()->controller().backend());
}

TEST(TerminalChoice, DemoModeOffersTheSimulatedTerminal)
{
    ::setenv(kv3::kDemoEnvironmentVariable, "1", 1);
    EXPECT_TRUE(offersSimulatedTerminal());
    ::setenv(kv3::kDemoEnvironmentVariable, "0", 1);
    EXPECT_FALSE(offersSimulatedTerminal());
    ::unsetenv(kv3::kDemoEnvironmentVariable);
    EXPECT_FALSE(offersSimulatedTerminal());
}

// The window's terminal is the one the station's setting chooses.
TEST(TerminalChoice, TheSettingChoosesTheWindowsTerminal)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // Qt keeps the settings' folder it found first: the test's own, whatever came before.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QCoreApplication::setOrganizationName(QStringLiteral("kv3-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kv3-bench"));
    EXPECT_EQ(kv3::chosenTerminal()->choice(), QString());
    QSettings().setValue(kv3::kTerminalChoiceKey, QStringLiteral("1-2.3"));
    EXPECT_EQ(kv3::chosenTerminal()->choice(), QStringLiteral("1-2.3"));
    EXPECT_TRUE(QFile::exists(config.filePath(QStringLiteral("kv3-bench/kv3-bench.conf"))));
}

} // namespace
