// SPDX-License-Identifier: GPL-3.0-or-later
// A demo run's log says so ahead of its first line, on screen, in the saved file and in
// the printout; a production run's log is the sequence's lines alone. Both windows on
// the real hidraw backend (a fake tree), whose terminal answers nothing.
#include "AutoTestFixture.h"
#include "tests/fakes/FakeHidrawTree.h"
#include "tests/fakes/Kv3TestDescriptor.h"

#include <QScopeGuard>

namespace {

TEST_F(AutoTestRun, OnlyADemoRunsLogCarriesTheDemoMarkOnScreenOnDiskAndOnPaper)
{
    const struct
    {
        kv3::RunMode mode;
        QStringList mark;
    } cases[] = {
        {kv3::RunMode::Production, {}},
        {kv3::RunMode::Demo, {QStringLiteral(" 演示模式: 未连接真实终端 ")}},
    };
    int printed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(kv3::modeName(c.mode).toStdString());
        FakeHidrawTree tree;
        tree.add({.number = 0, .descriptor = kv3LikeDescriptor()});
        kv3::RecordSetup setup = recordSetup();
        setup.mode = c.mode;
        ASSERT_NO_FATAL_FAILURE(build(setup, tree.makeBackend()));
        const auto closed = qScopeGuard([this] { kv3.reset(); }); // before the tree goes

        const QDateTime from = QDateTime::currentDateTime();
        run();
        const QDateTime to = QDateTime::currentDateTime();

        EXPECT_TRUE(errorBoxes.empty());
        const QStringList shown = shownLogLines();
        ASSERT_EQ(shown.size(), c.mark.size() + 8) << shown.join(u'|').toStdString();
        EXPECT_EQ(shown.mid(0, c.mark.size()), c.mark);
        const QStringList lines = shown.mid(c.mark.size());
        expectHeader(lines[0], QStringLiteral("RFID读取>>"), from, to);
        expectHeader(lines[2], QStringLiteral("IButton读取>>"), from, to);
        expectHeader(lines[4], QStringLiteral("磁卡读取>>"), from, to);
        const QByteArray specified =
            QStringList({lines[0], QStringLiteral(" RFID卡号: XXXXXXXXXX "), lines[2],
                         QStringLiteral(" IButton: XXXXXXXXXX "), lines[4],
                         QStringLiteral(" 磁轨1: XXXXXXXXXX "), QStringLiteral(" 磁轨2: XXXXXXXXXX "),
                         QStringLiteral(" 磁轨3: XXXXXXXXXX ")})
                .join(QStringLiteral("\r\n"))
                .toUtf8();
        const QByteArray expected =
            c.mark.isEmpty() ? specified : c.mark.join("\r\n").toUtf8() + "\r\n" + specified;
        EXPECT_EQ(savedLog(), expected);
        ASSERT_TRUE(logCapture.waitForJobs(++printed));
        EXPECT_EQ(logCapture.jobs().back(), expected);
    }
}

} // namespace
