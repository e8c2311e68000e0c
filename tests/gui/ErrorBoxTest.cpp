// SPDX-License-Identifier: GPL-3.0-or-later
// The error box: its caption, its full-stop rule, and that a handler's error is shown
// and the application goes on.
#include "forms/ErrorBox.h"

#include "GuiTestSupport.h"
#include "LiteralText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <stdexcept>

namespace {

TEST(ErrorBoxText, AddsAFullStopAfterCharactersAboveTheFullStop)
{
    const std::pair<QString, QString> cases[] = {
        {"没有发现设备", "没有发现设备."},
        {"没有发现 Norim Printer !", "没有发现 Norim Printer !"},
        {"abc.", "abc."},
        {"x-", "x-"},  // 0x2D
        {"x/", "x/."}, // 0x2F
        {"", ""},
        {"Cannot create file \"a\". ", "Cannot create file \"a\". "},
    };
    for (const auto& [message, text] : cases)
        EXPECT_EQ(kv3::errorBoxText(message), text) << message.toStdString();
}

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstFullStopWithLaterLettersLowered)
{
    const std::pair<QString, QString> cases[] = {
        {"kv3-bench", "kv3-bench"},
        {"KV3.exe", "Kv3"},
        {"KV3.tar.gz", "Kv3"},
        {"kv3_SHELL_tests", "kv3_shell_tests"},
        {".hidden", ""},
    };
    for (const auto& [fileName, title] : cases)
        EXPECT_EQ(kv3::applicationTitle(fileName), title) << fileName.toStdString();
}

class GuardedTest : public GuiTest
{
};

TEST_F(GuardedTest, ShowsTheToolsErrorsAndAnyOtherStandardErrorAndGoesOn)
{
    kv3::guarded([] { throw kv3::Kv3Error(QStringLiteral("没有发现设备")); });
    kv3::guarded([] { throw std::runtime_error("There is no default printer currently selected"); });
    bool ran = false;
    kv3::guarded([&] { ran = true; });

    ASSERT_EQ(errorBoxes.size(), 2u);
    EXPECT_EQ(errorBoxes[0].text, "没有发现设备.");
    EXPECT_EQ(errorBoxes[1].text, "There is no default printer currently selected.");
    EXPECT_EQ(errorBoxes[0].caption, kv3::applicationTitle());
    EXPECT_EQ(kv3::applicationTitle(), "gui_shell_test");
    EXPECT_TRUE(ran);
}

TEST_F(GuardedTest, PlainMessagesGoToTheirOwnBoxUnchanged)
{
    kv3::showMessage(QStringLiteral("请选择客显型号"));
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, "请选择客显型号");
    EXPECT_EQ(messageBoxes[0].caption, kv3::applicationTitle());
    EXPECT_TRUE(errorBoxes.empty());
}

// A message can name a file or a printer, and those names can hold anything: both
// boxes, shown for real, show the text as it is.
TEST_F(GuardedTest, TheBoxesShowMarkupAsText)
{
    kv3::setErrorBoxPresenter({});
    kv3::setMessageBoxPresenter({});
    struct Box
    {
        const char* name;
        void (*show)(const QString&);
        QString expectedText(const QString& message) const
        {
            return show == kv3::showErrorBox ? kv3::errorBoxText(message) : message;
        }
    };
    const Box boxes[] = {{"error box", kv3::showErrorBox}, {"message box", kv3::showMessage}};
    for (const Box& box : boxes) {
        for (const QString& markup : kMarkupTexts) {
            SCOPED_TRACE(box.name + (" " + markup.toStdString()));
            const QString message = QStringLiteral("Cannot open file \"Image/%1.BMP\"").arg(markup);
            bool seen = false;
            // Runs inside the box's own loop: look at it, then close it.
            QTimer::singleShot(0, [&] {
                auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(shown, nullptr);
                seen = true;
                auto* label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                EXPECT_NE(label, nullptr);
                if (label) {
                    EXPECT_EQ(label->text(), box.expectedText(message));
                    EXPECT_TRUE(showsLiterally(*label));
                }
                shown->done(QMessageBox::Ok);
            });
            box.show(message);
            EXPECT_TRUE(seen);
        }
    }
}

} // namespace
