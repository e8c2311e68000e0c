// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-screenshots: pictures of the seven pages, the prompt window (with its time left,
// with its stop during an automatic run, and a single test's refusing the window
// manager's close), each kind of verdict (a reading outside its test profile's limit,
// and a failed print after the drawer, among them), demo mode and the
// records-not-saved band, for the documentation. Runs the windows on the simulated
// terminal; touches no device.
//
// usage: kv3-screenshots [OUTPUT_DIR]   (docs/screenshots by default)
#include "forms/ErrorBox.h"
#include "forms/Fonts.h"
#include "forms/IbuttonPage.h"
#include "forms/MainForm.h"
#include "forms/MainFormUi.h"
#include "forms/Message.h"
#include "forms/RfidPage.h"
#include "forms/SerialBar.h"
#include "forms/VerdictBand.h"
#include "link/Terminal.h"
#include "printing/PrintRawData.h"
#include "procedures/TimeScale.h"
#include "sim/DemoTerminal.h"
#include "translations/Translation.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Long enough for the window system to map and paint a window.
constexpr auto kSettle = 300ms;
constexpr uint32_t kPromptShownMs = 1500;
constexpr double kRunTimeScale = 0.25;

void settle()
{
    QEventLoop loop;
    QTimer::singleShot(kSettle, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget& window, const QDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "kv3-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The screen's pixels in area: the windows as the window manager shows them, one over
// the other.
bool saveScreen(const QRect& area, const QDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (area.isEmpty() || !screen ||
        !screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path)) {
        std::fprintf(stderr, "kv3-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

QImage samplePicture()
{
    QImage picture(240, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 6));
    painter.drawRect(20, 20, 200, 260);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("KV3"));
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv3::installTranslation(app);
    kv3::installFonts();

    const QDir dir(
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots")).absolutePath());
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "kv3-screenshots: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }

    // The tool lists its test pictures from "Image" below the current directory: give
    // it one, in a folder of its own, so the print page shows a preview.
    // The receipt test pattern that ships with the tool, where there is one
    // (the source tree's, or the one in the package's Image folder beside the program).
    QString shipped = QDir::current().absoluteFilePath(QStringLiteral("packaging/Image/TEST.BMP"));
    if (!QFile::exists(shipped))
        shipped = QDir::current().absoluteFilePath(QStringLiteral("Image/TEST.BMP"));
    QTemporaryDir workDir;
    const bool pictureMade =
        QFile::exists(shipped)
            ? QDir(workDir.path()).mkdir(QStringLiteral("Image")) &&
                  QFile::copy(shipped, workDir.filePath(QStringLiteral("Image/TEST.BMP")))
            : QDir(workDir.path()).mkdir(QStringLiteral("Image")) &&
                  samplePicture().save(workDir.filePath(QStringLiteral("Image/logo.bmp")), "BMP");
    if (!workDir.isValid() || !pictureMade) {
        std::fprintf(stderr, "kv3-screenshots: cannot make the sample picture\n");
        return 1;
    }
    QDir::setCurrent(workDir.path());

    auto demo = hid::makeDemoTerminal();
    hid::SimulatedTerminal& terminal = *demo;
    // Its records go to a database of its own, beside the picture.
    const kv3::RecordSetup records{{QStringLiteral("bench-1"),
                                    QStringLiteral("王工"),
                                    workDir.filePath(QStringLiteral("records.sqlite")),
                                    {},
                                    {}},
                                   kv3::RunMode::Demo};
    const auto kv3 =
        TKV3::create(std::make_unique<kv3::Terminal>(std::move(demo)), kv3::screenDpi(), records);
    TfrmMessage& frmMessage = kv3->prompt();
    kv3->show();
    settle();

    const Ui::TKV3& ui = kv3->controls();
    const std::pair<QPushButton*, const char*> pages[] = {
        {ui.btnShowRFID, "rfid"},       {ui.btnShowCard, "card"},   {ui.btnShowPrintf, "print"},
        {ui.btnShowIbutton, "ibutton"}, {ui.btnShowGuest, "guest"}, {ui.btnShowDrawer, "drawer"},
        {ui.btnShowAuto, "auto"},
    };
    bool ok = true;
    for (const auto& [button, name] : pages) {
        button->click();
        settle();
        ok &=
            save(*kv3, dir, QStringLiteral("page-%1-%2.png").arg(button->property("Tag").toInt()).arg(name));
    }

    // A single test that passes: its verdict beside the serial field.
    kv3::setTimeScale(kRunTimeScale);
    terminal.setTimeScale(kRunTimeScale);
    ui.btnShowRFID->click();
    kv3->rfidPage().controls().btnRFIDRead->click();
    settle();
    ok &= save(*kv3, dir, QStringLiteral("verdict-pass.png"));

    // The same test under a profile whose card is another: the failing reading named.
    kv3::TestProfile otherCard;
    otherCard.name = QStringLiteral("line-a");
    otherCard.set(kv3::step::kRfid, kv3::reading::kCard, QStringLiteral("9A123457"));
    kv3->records().setProfile(otherCard);
    kv3->serialBar().showProfile(otherCard.name, {});
    kv3->rfidPage().controls().btnRFIDRead->click();
    settle();
    ok &= save(*kv3, dir, QStringLiteral("verdict-limit.png"));
    kv3->records().setProfile(kv3::TestProfile{});
    kv3->serialBar().showProfile({}, {});

    // A single test's prompt, its close asked for as the window manager's (Alt+F4) asks:
    // refused, the wait goes on. The card comes late, after the picture.
    terminal.setTimeScale(1.0);
    kv3::setTimeScale(1.0);
    terminal.setAnswer(hid::Request::Rfid, hid::Answer::cardRead({0x9A, 0x12, 0x34, 0x56}).after(3000ms));
    auto* closer = new QTimer(&frmMessage);
    QObject::connect(closer, &QTimer::timeout, closer, [&, closer] {
        if (!frmMessage.isVisible())
            return;
        closer->stop();
        QTimer::singleShot(kPromptShownMs / 3, &frmMessage, [&] {
            frmMessage.close();
            QTimer::singleShot(kPromptShownMs / 3, &frmMessage, [&] {
                ok &= saveScreen(frmMessage.isVisible()
                                     ? kv3->frameGeometry().united(frmMessage.frameGeometry())
                                     : QRect(),
                                 dir, QStringLiteral("prompt-close-refused.png"));
            });
        });
    });
    closer->start(5ms);
    kv3->rfidPage().controls().btnRFIDRead->click();
    closer->deleteLater();
    terminal.setAnswer(hid::Request::Rfid, hid::Answer::cardRead({0x9A, 0x12, 0x34, 0x56}).after(300ms));
    ui.btnShowAuto->click();

    // The automatic test page after one run of a scanned unit, quickened, as the operator
    // sees it: each reader's result above its counters. The drawer's queue is named one
    // that is not there, so the run ends at the drawer; that error box is left out of the
    // picture.
    kv3->serialBar().edtSerial->setText(QStringLiteral("KV3-000123"));
    kv3::setTimeScale(kRunTimeScale);
    terminal.setTimeScale(kRunTimeScale);
    kv3::setErrorBoxPresenter([](const QString&, const QString&) {});
    kv3::setRawPrinterName(QStringLiteral("kv3-screenshots-no-such-queue"));
    kv3->autoTestPage().controls().btnAutoStart->click();
    kv3::setRawPrinterName({});
    settle();
    ok &= save(*kv3, dir, QStringLiteral("page-6-auto-after-a-run.png"));
    ok &= save(*kv3, dir, QStringLiteral("verdict-fail.png"));

    // Where "Norim Printer" takes the drawer's job but there is no default printer for the
    // log (scripts/screenshots sets up such a print server): the run fails at 打印, not at
    // the drawer that opened.
    kv3->autoTestPage().controls().btnAutoStart->click();
    kv3::setErrorBoxPresenter({});
    kv3::setTimeScale(1.0);
    settle();
    if (kv3->verdictBand().text() == QStringLiteral("失败：打印"))
        ok &= save(*kv3, dir, QStringLiteral("verdict-fail-print.png"));
    else
        std::fprintf(stderr, "kv3-screenshots: no drawer queue without a default printer here: no %s\n",
                     "verdict-fail-print.png");

    frmMessage.ask(QStringLiteral("RFID请刷卡..."), std::chrono::milliseconds(kPromptShownMs));
    QTimer::singleShot(kPromptShownMs / 2, &frmMessage, [&] { ok &= save(frmMessage, dir, "prompt.png"); });
    frmMessage.wait();

    // During an automatic run the prompt offers its stop (停止, or Esc).
    frmMessage.offerStop([] {});
    frmMessage.ask(QStringLiteral("磁条卡请刷卡..."), std::chrono::milliseconds(11000)); // the card's own
    QTimer::singleShot(kPromptShownMs / 2, &frmMessage, [&] {
        ok &= save(frmMessage, dir, "prompt-stop.png");
        frmMessage.close();
    });
    frmMessage.wait();
    frmMessage.offerStop({});

    // An automatic run stopped from its prompt at the card's second swipe: the card step
    // counts on neither counter, and the stopped run has no verdict.
    kv3::setTimeScale(kRunTimeScale);
    terminal.setTimeScale(kRunTimeScale);
    auto* poll = new QTimer(&frmMessage);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        if (!frmMessage.isVisible() || frmMessage.text() != QStringLiteral("请再次刷卡..."))
            return;
        poll->stop();
        frmMessage.btnStopClick();
    });
    poll->start(std::chrono::milliseconds(5));
    kv3->autoTestPage().controls().btnAutoStart->click();
    poll->deleteLater();
    kv3::setTimeScale(1.0);
    settle();
    ok &= save(*kv3, dir, QStringLiteral("page-6-auto-stopped.png"));

    // Records that cannot be kept: the red band in the tab row, its reason in Chinese.
    QFile blocker(workDir.filePath(QStringLiteral("not-a-folder")));
    if (blocker.open(QIODevice::WriteOnly))
        blocker.close();
    kv3::RecordSetup lost = records;
    lost.settings.databasePath = blocker.fileName() + QStringLiteral("/records.sqlite");
    const auto unrecorded =
        TKV3::create(std::make_unique<kv3::Terminal>(hid::makeDemoTerminal()), kv3::screenDpi(), lost);
    unrecorded->show();
    settle(); // the terminal is listed at the first turns of the event loop
    unrecorded->rfidPage().controls().btnRFIDRead->click();
    unrecorded->records().waitUntilWritten();
    settle();
    ok &= save(*unrecorded, dir, QStringLiteral("records-not-saved.png"));

    return ok ? 0 : 1;
}
