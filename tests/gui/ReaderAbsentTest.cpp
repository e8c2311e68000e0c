// Every terminal test with the terminal absent: the error box, and nothing else.
#include "ReaderFixture.h"
#include "forms/ErrorBox.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class ReaderAbsentTest : public ReaderTest
{
};

TEST_F(ReaderAbsentTest, EachTestShowsTheErrorAndChangesNothing)
{
    struct Case
    {
        const char* name;
        QPushButton* Controls::*button;
    };
    const Case cases[] = {
        {"RFID", &Controls::btnRFIDRead},
        {"card", &Controls::btnCardRead},
        {"iButton", &Controls::btnIbuttonRead},
        {"display", &Controls::btnGuest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto simulated = std::make_unique<hid::SimulatedTerminal>(false);
        // Another device with the terminal's vendor: looked at, rejected, handed back.
        simulated->addDevice({"", hid::kKv3VendorId, 0x1234, u"Other", true, {}});
        start(0.1, std::move(simulated));
        ASSERT_TRUE(kv3test::waitUntil([this] { return kv3->HidCtl->controller().deviceCount() == 1; }));
        const std::vector<QLabel*> labels = {ui().lblRFID, ui().lblCard1, ui().lblCard2, ui().lblCard3,
                                             ui().lblIbuttonID};
        for (QLabel* label : labels)
            label->setText("earlier");
        ui().cbbGuestType->setCurrentIndex(0);
        errorBoxes.clear();

        (ui().*c.button)->click();

        ASSERT_EQ(errorBoxes.size(), 1u);
        EXPECT_EQ(errorBoxes[0].caption, kv3::applicationTitle());
        EXPECT_EQ(errorBoxes[0].text, "没有发现设备.");
        EXPECT_TRUE(messageBoxes.empty());
        EXPECT_TRUE(prompts->displays.empty());
        for (QLabel* label : labels)
            EXPECT_EQ(label->text(), "earlier");
        EXPECT_EQ(ui().mmGuest->toPlainText(), "欢迎光临");
        EXPECT_TRUE(logEntries().empty());
        EXPECT_EQ(kv3->HidCtl->controller().NumCheckedInDevices(), 1);
        EXPECT_TRUE(terminal->received().empty());
    }
}

} // namespace
