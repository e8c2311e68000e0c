// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainForm.h"

#include "AboutBox.h"
#include "AutoTestPage.h"
#include "CardPage.h"
#include "DrawerPage.h"
#include "GuestPage.h"
#include "Handlers.h"
#include "IbuttonPage.h"
#include "Message.h"
#include "PrintPage.h"
#include "ReturnPresses.h"
#include "RfidPage.h"
#include "SerialBar.h"
#include "TestPage.h"
#include "VerdictBand.h"
#include "link/Requests.h"
#include "link/Terminal.h"
#include "ui_MainForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <algorithm>
#include <functional>

namespace {
constexpr QSize kClientDesign{670, 477};
constexpr QSize kClientWithLogDesign{929, 477};
} // namespace

TKV3::TKV3(std::unique_ptr<kv3::Terminal> terminal, double dpi,
           const std::optional<kv3::RecordSetup>& records, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TKV3>()), m_scale(dpi)
{
    ui->setupUi(this);
    // In the tab row, beside the one tab shown: no control of a page moves for it.
    m_serialBar = new SerialBar(m_scale);
    ui->pgcForm->setCornerWidget(m_serialBar, Qt::TopRightCorner);
    m_records = new kv3::RunRecording(
        records, [this] { return m_serialBar->edtSerial->text(); }, this);
    connect(m_records, &kv3::RunRecording::warningChanged, m_serialBar, &SerialBar::showWarning);
    m_serialBar->showWarning(m_records->warning());
    connect(m_records, &kv3::RunRecording::backlogChanged, m_serialBar, &SerialBar::showBacklog);
    // Said before any test runs; each test is refused with it (RunRecording::checkProfile).
    const kv3::ProfileRead profile = kv3::profileInForce(QSettings());
    m_records->setProfile(profile);
    const auto* refused = std::get_if<kv3::ProfileProblem>(&profile);
    m_serialBar->showProfile(m_records->profile().name, refused ? refused->shown() : QString());
    // Demo mode's runs pass with no terminal: the window says so for as long as it is on.
    const bool demo = records && records->mode == kv3::RunMode::Demo;
    m_serialBar->showDemoMode(demo);
    if (demo)
        setWindowTitle(tr("%1 - 演示模式").arg(windowTitle()));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    HidCtl = terminal ? terminal.release() : kv3::systemTerminal().release();
    HidCtl->setParent(this);
    HidCtl->setTraceSink([this](const QString& entry) { addReportTrace(entry); });
    m_records->setTerminal(HidCtl);
    // With one terminal and none chosen there is nothing to tell apart.
    connect(HidCtl, &kv3::Terminal::terminalInUse, m_serialBar,
            [this](const kv3::TerminalPlace& place, int attached) {
                m_serialBar->showTerminal(attached > 1 || !HidCtl->choice().isEmpty() ? place.text()
                                                                                      : QString());
            });
    frmMessage = new TfrmMessage(this, dpi);
    addPages();
    m_auto->markDemoRuns(demo);

    kv3::scaleForm(this, m_scale);
    // The page buttons alone change pages (see btnOnClick): the tab bar, which can
    // never offer another page, takes no focus of its own.
    ui->pgcForm->setFocusPolicy(Qt::NoFocus);
    ui->pgcForm->tabBar()->setFocusPolicy(Qt::NoFocus);

    // Labels fit their text, at the scaled font; the picture view keeps its box.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindChildrenRecursively)) {
        if (label->window() != this)
            continue;
        // A label may come to show a track, a file's name or a copy of either: never
        // read its text as markup (a track "<img src=...>" would load a file).
        label->setTextFormat(Qt::PlainText);
        if (!label->hasScaledContents())
            label->adjustSize();
    }
    setFixedSize(m_scale.size(kClientDesign));
    // Made after the designed controls were scaled and fitted: it places itself on
    // the page shown (see btnOnClick).
    m_verdict = new VerdictBand(m_scale, this);
    if (QWidget* shown = ui->pgcForm->currentWidget())
        m_verdict->standOn(shown);
    // The last test's verdict stands on the page shown until the next one starts.
    for (TestPage* page :
         std::initializer_list<TestPage*>{m_rfid, m_card, m_print, m_ibutton, m_guest, m_drawer, m_auto}) {
        connect(page, &TestPage::testStarted, m_verdict, &VerdictBand::clearVerdict);
        connect(page, &TestPage::testEnded, m_verdict, &VerdictBand::showVerdict);
    }
    // The window has no menu: F1 opens the About box, from any page.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [this] { AboutBox(this).exec(); });

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry())
                 .topLeft());

    (new kv3::ReturnPresses(this))->watchButtonsOf(this);

    for (QAbstractButton* pageButton :
         {ui->btnShowRFID, ui->btnShowCard, ui->btnShowPrintf, ui->btnShowIbutton, ui->btnShowGuest,
          ui->btnShowDrawer, ui->btnShowAuto})
        kv3::onClick(pageButton, this, [this, pageButton] { btnOnClick(pageButton); });
}

TKV3::~TKV3() = default;

void TKV3::addPages()
{
    m_rfid = new RfidPage(*HidCtl, *frmMessage, *m_records);
    m_card = new CardPage(*HidCtl, *frmMessage, *m_records);
    m_print = new PrintPage(*m_records);
    m_ibutton = new IbuttonPage(*HidCtl, *frmMessage, *m_records);
    m_guest = new GuestPage(*HidCtl, *m_records);
    m_drawer = new DrawerPage(*m_records);
    m_auto = new AutoTestPage(
        {*m_rfid, *m_ibutton, *m_card, *m_drawer}, [this] { return isPageShown(m_auto); }, *m_records,
        *m_serialBar->edtSerial);
    connect(m_auto, &AutoTestPage::reportLogRequested, this, &TKV3::showReportLog);
    // During a run of the automatic test the prompt offers a stop, which is Stop's.
    connect(m_auto, &AutoTestPage::runningChanged, this, [this](bool running) {
        frmMessage->offerStop(running ? std::function<void()>([this] { m_auto->stopFromPrompt(); })
                                      : std::function<void()>());
    });
    // In the order of the page buttons' Tags; each page carries its caption.
    for (QWidget* page :
         std::initializer_list<QWidget*>{m_rfid, m_card, m_print, m_ibutton, m_guest, m_drawer, m_auto})
        ui->pgcForm->addTab(page, page->windowTitle());
}

bool TKV3::isPageShown(const QWidget* page) const
{
    const int index = ui->pgcForm->indexOf(page);
    return ui->pgcForm->currentIndex() == index && ui->pgcForm->isTabVisible(index);
}

void TKV3::FormCreate(QObject* /*Sender*/)
{
    btnOnClick(ui->btnShowAuto);
    fillPictureList();
}

void TKV3::fillPictureList()
{
    m_print->fillPictureList();
}

void TKV3::btnOnClick(QObject* Sender)
{
    const int index = Sender->property("Tag").toInt();
    // A hidden tab is disabled as well: the tab bar's arrow keys and wheel and the page
    // control's Ctrl+Tab skip disabled tabs but not hidden ones. (The bar's own flag,
    // not QTabWidget::setTabEnabled, which would disable the page and its controls.)
    QTabBar* const tabs = ui->pgcForm->tabBar();
    for (int i = 0; i < ui->pgcForm->count(); ++i) {
        ui->pgcForm->setTabVisible(i, false);
        tabs->setTabEnabled(i, false);
    }
    tabs->setTabEnabled(index, true);
    ui->pgcForm->setTabVisible(index, true);
    ui->pgcForm->setCurrentIndex(index);
    // The verdict goes along to the page shown.
    if (m_verdict)
        m_verdict->standOn(ui->pgcForm->currentWidget());
}

void TKV3::showReportLog()
{
    ui->GroupBox1->show();
    QSize client = m_scale.size(kClientWithLogDesign);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // On a screen too narrow for the widened window (a scaled small screen), the log
        // gets the width there is: the window stays whole on its screen.
        const int frameWidth = frameGeometry().width() - width();
        const int room = screen->availableGeometry().width() - frameWidth;
        if (client.width() > room) {
            client.setWidth(std::max(width(), room));
            const int margin = m_scale.px(kClientWithLogDesign.width()) - ui->GroupBox1->geometry().right();
            ui->GroupBox1->resize(std::max(0, client.width() - ui->GroupBox1->x() - margin),
                                  ui->GroupBox1->height());
            ui->mmoLog->resize(std::max(0, ui->GroupBox1->width() - 2 * ui->mmoLog->x()),
                               ui->mmoLog->height());
        }
    }
    setFixedSize(client);
    keepOnScreen();
}

void TKV3::keepOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The widened window moves left and up as far as it must to stay whole on its screen.
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint shift(0, 0);
    if (frame.right() > available.right())
        shift.setX(available.right() - frame.right());
    if (frame.bottom() > available.bottom())
        shift.setY(available.bottom() - frame.bottom());
    if (frame.left() + shift.x() < available.left())
        shift.setX(available.left() - frame.left());
    if (frame.top() + shift.y() < available.top())
        shift.setY(available.top() - frame.top());
    move(pos() + shift);
}

void TKV3::btnRFIDReadClick(QObject*)
{
    m_rfid->btnRFIDReadClick();
}

void TKV3::btnCardReadClick(QObject*)
{
    m_card->btnCardReadClick();
}

void TKV3::btnIbuttonReadClick(QObject*)
{
    m_ibutton->btnIbuttonReadClick();
}

void TKV3::btnGuestClick(QObject*)
{
    m_guest->btnGuestClick();
}

void TKV3::btnDrawerClick(QObject*)
{
    m_drawer->btnDrawerClick();
}

void TKV3::btnPrintClick(QObject*)
{
    m_print->btnPrintClick();
}

void TKV3::cbbPrintImageChange(QObject*)
{
    m_print->cbbPrintImageChange();
}

void TKV3::btnAutoStartClick(QObject*)
{
    m_auto->btnAutoStartClick();
}

void TKV3::btnAutoStopClick(QObject*)
{
    m_auto->btnAutoStopClick();
}

void TKV3::btnAutoRFIDClick(QObject*)
{
    m_auto->btnAutoRFIDClick();
}

kv3::ByteBuffer TKV3::GuestCmd(const QString& Value, int32_t RYn)
{
    return kv3::GuestCmd(Value, RYn);
}
