#include "GuiTestSupport.h"

#include "EmptyBackend.h"
#include "forms/ErrorBox.h"
#include "forms/Fonts.h"
#include "procedures/TimeScale.h"

#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

void GuiTest::SetUpTestSuite()
{
    kv3::installFonts();
}

void GuiTest::SetUp()
{
    previousDir = QDir::currentPath();
    ASSERT_TRUE(workDir.isValid());
    ASSERT_TRUE(QDir(workDir.path()).mkdir(QStringLiteral("Image")));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(workDir.filePath(QStringLiteral("Image/test.bmp")), "BMP"));
    QDir::setCurrent(workDir.path());
    kv3::setTimeScale(1.0);
    kv3::setErrorBoxPresenter([this](const QString& caption, const QString& text) {
        errorBoxes.push_back({caption, text});
    });
    kv3::setMessageBoxPresenter([this](const QString& caption, const QString& text) {
        messageBoxes.push_back({caption, text});
    });
}

void GuiTest::TearDown()
{
    // A box shown after the fixture is gone must not block the run on a modal box.
    const auto unexpected = [](const QString&, const QString& text) {
        ADD_FAILURE() << "box after the test: " << text.toStdString();
    };
    kv3::setErrorBoxPresenter(unexpected);
    kv3::setMessageBoxPresenter(unexpected);
    kv3::setTimeScale(1.0);
    QDir::setCurrent(previousDir);
}

std::unique_ptr<TKV3> GuiTest::makeMainWindow(double dpi)
{
    return mainWindowOn(std::make_unique<EmptyBackend>(), dpi);
}

std::unique_ptr<TKV3> mainWindowOn(std::unique_ptr<hid::Backend> backend, double dpi)
{
    return TKV3::create(std::make_unique<kv3::Terminal>(std::move(backend)), dpi);
}

Controls controlsOf(const TKV3& window)
{
    Controls c;
    static_cast<Ui::TKV3&>(c) = window.controls();
    static_cast<Ui::RfidPage&>(c) = window.rfidPage().controls();
    static_cast<Ui::CardPage&>(c) = window.cardPage().controls();
    static_cast<Ui::PrintPage&>(c) = window.printPage().controls();
    static_cast<Ui::IbuttonPage&>(c) = window.ibuttonPage().controls();
    static_cast<Ui::GuestPage&>(c) = window.guestPage().controls();
    static_cast<Ui::DrawerPage&>(c) = window.drawerPage().controls();
    static_cast<Ui::AutoTestPage&>(c) = window.autoTestPage().controls();
    c.tsRFID = &window.rfidPage();
    c.tsCard = &window.cardPage();
    c.tsPrint = &window.printPage();
    c.tsIbutton = &window.ibuttonPage();
    c.tsGuest = &window.guestPage();
    c.tsDrawer = &window.drawerPage();
    c.tsAutoTest = &window.autoTestPage();
    return c;
}

void processEventsFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}
