// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a test profile: a reading outside its limit counts as a failure on
// the automatic test page's counters and names the failing measurement in the verdict,
// the result labels keep what was read; a refused profile is said before any test runs
// and every test is refused with it, nothing sent to the terminal.
#include "AutoTestFixture.h"
#include "forms/SerialBar.h"
#include "forms/VerdictBand.h"
#include "records/TestProfile.h"

#include <QTemporaryDir>

namespace {

class AutoTestLimits : public AutoTestRun
{
protected:
    void SetUp() override
    {
        AutoTestRun::SetUp();
        previousOrganization = QCoreApplication::organizationName();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("kv3-limits-test"));
        QFile profiles(settingsDir.filePath(QStringLiteral("profiles.json")));
        ASSERT_TRUE(profiles.open(QIODevice::WriteOnly));
        profiles.write(R"({
            "other card": {"rfid": {"card": "9A123457"}, "stripe": {"track2": ";6011000990139424=2512?"}},
            "broken": {"stripe": {"track2": ";6011A?"}}
        })");
        profiles.close();
        QSettings().setValue(kv3::kProfileFileKey, profiles.fileName());
    }

    void TearDown() override
    {
        QSettings().remove(kv3::kProfileKey);
        QSettings().remove(kv3::kProfileFileKey);
        QCoreApplication::setOrganizationName(previousOrganization);
        AutoTestRun::TearDown();
    }

    // The window again, with the profile NAME chosen in the settings.
    void buildWithProfile(const QString& name)
    {
        QSettings().setValue(kv3::kProfileKey, name);
        ASSERT_NO_FATAL_FAILURE(build(recordSetup()));
    }

    QTemporaryDir settingsDir;
    QString previousOrganization;
};

TEST_F(AutoTestLimits, AReadingOutsideItsLimitCountsAsAFailureAndIsNamed)
{
    ASSERT_NO_FATAL_FAILURE(buildWithProfile(QStringLiteral("other card")));
    const QLabel* profile = kv3->serialBar().lblProfile;
    EXPECT_TRUE(profile->isVisible());
    EXPECT_EQ(profile->text(), QStringLiteral("配置 other card"));

    answerEveryRequest();
    run();

    // The card read is another than the profile's: a failure, with its label as read.
    EXPECT_EQ(counters(), (std::vector<QString>{"0", "1", "1", "0", "1", "0"}));
    EXPECT_EQ(ui().lblAutoRFID->text(), kRfidText);
    const QLabel* verdict = &kv3->verdictBand();
    EXPECT_EQ(verdict->text(), QStringLiteral("失败：RFID卡号"));
    EXPECT_TRUE(verdict->toolTip().contains(QStringLiteral("RFID卡号：应为 9A123457，读到 9A123456")))
        << verdict->toolTip().toStdString();
    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].profile, QStringLiteral("other card"));
    EXPECT_EQ(runs[0].outcome, kv3::Outcome::Fail);
    EXPECT_EQ(runs[0].reason, QStringLiteral("rfid: RFID card: expected 9A123457, read 9A123456"));
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(AutoTestLimits, ARefusedProfileIsSaidAndEveryTestIsRefusedWithIt)
{
    ASSERT_NO_FATAL_FAILURE(buildWithProfile(QStringLiteral("broken")));
    const QLabel* profile = kv3->serialBar().lblProfile;
    EXPECT_TRUE(profile->isVisible());
    EXPECT_EQ(profile->text(), QStringLiteral("测试配置不可用"));
    const QString reason = QStringLiteral("测试配置 broken：磁轨2 的文本含有“A”，磁轨2 无法容纳该字符");
    EXPECT_EQ(profile->toolTip(), reason);

    answerEveryRequest();
    run();
    ui().btnRFIDRead->click();
    const std::vector<QString> texts = errorTexts();
    ASSERT_EQ(texts.size(), 2u);
    for (const QString& text : texts)
        EXPECT_EQ(text.toStdString(), (QStringLiteral("测试配置不可用: ") + reason + u'.').toStdString());
    EXPECT_EQ(sim->receivedCount(), 0u);
    EXPECT_TRUE(recordedRuns(*kv3).isEmpty());
    EXPECT_EQ(counters(), (std::vector<QString>{"0", "0", "0", "0", "0", "0"}));
}

} // namespace
