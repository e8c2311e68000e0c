// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "EmptyBackend.h"
#include "forms/ErrorBox.h"
#include "forms/Fonts.h"
#include "forms/SerialBar.h"
#include "procedures/TimeScale.h"
#include "records/RecordQueries.h"
#include "records/RecordStore.h"
#include "records/TestCatalog.h"
#include "translations/Translation.h"

#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

void GuiTest::SetUpTestSuite()
{
    // As the program starts: the windows are tested in the language they show.
    ASSERT_TRUE(kv3::installTranslation(*QCoreApplication::instance()));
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

std::unique_ptr<TKV3> mainWindowOn(std::unique_ptr<hid::Backend> backend, double dpi,
                                   const std::optional<kv3::RecordSetup>& records)
{
    return TKV3::create(std::make_unique<kv3::Terminal>(std::move(backend)), dpi, records);
}

std::unique_ptr<TKV3> GuiTest::makeRecordingWindow() const
{
    return mainWindowOn(std::make_unique<EmptyBackend>(), kv3::kDesignDpi, recordSetup());
}

QString measurementsOf(const kv3::TestStep& step)
{
    QStringList parts;
    for (const kv3::Measurement& m : step.measurements)
        parts += kv3::measurementKey(m) + u'=' + m.value;
    return parts.join(u' ');
}

QLineEdit* serialField(const TKV3& window)
{
    return window.serialBar().edtSerial;
}

kv3::RecordSetup GuiTest::recordSetup(const QString& serialPattern) const
{
    kv3::RecordSettings settings;
    settings.station = QStringLiteral("bench-1");
    settings.operatorName = QStringLiteral("王工");
    settings.databasePath = databasePath();
    settings.serialPattern = serialPattern;
    settings.serialRequired = !serialPattern.isEmpty(); // as recordSettings() makes it
    return {settings, kv3::RunMode::Demo};
}

QList<kv3::TestRun> GuiTest::recordedRuns(const TKV3& window, const QString& path) const
{
    window.records().waitUntilWritten();
    QList<kv3::TestRun> runs;
    auto store =
        kv3::RecordStore::open(path.isEmpty() ? databasePath() : path, kv3::RecordStore::Access::Read);
    EXPECT_TRUE(store.ok()) << store.error().message.toStdString();
    if (!store)
        return runs;
    const kv3::StoreStatus fault =
        store.value()->forEachRun({}, kv3::RunOrder::OldestFirst, [&](const kv3::TestRun& run) {
            runs.append(run);
            return true;
        });
    EXPECT_FALSE(fault) << fault->message.toStdString();
    return runs;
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
