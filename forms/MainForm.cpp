#include "MainForm.h"

#include "hid/DefaultBackend.h"
#include "ui_MainForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTabBar>

namespace {
constexpr QSize kClientDesign{670, 477};
constexpr QSize kClientWithLogDesign{929, 477};
} // namespace

TKV3::TKV3(std::unique_ptr<hid::Backend> backend, double dpi, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TKV3>()), m_scale(dpi)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    kv3::scaleForm(this, m_scale);
    // The page buttons alone change pages (see btnOnClick): the tab bar, which can
    // never offer another page, takes no focus of its own.
    ui->pgcForm->setFocusPolicy(Qt::NoFocus);
    ui->pgcForm->tabBar()->setFocusPolicy(Qt::NoFocus);

    // Labels fit their text, at the scaled font; the picture view keeps its box.
    for (QLabel* label : findChildren<QLabel*>()) {
        // A label may come to show a track, a file's name or a copy of either: never
        // read its text as markup (a track "<img src=...>" would load a file).
        label->setTextFormat(Qt::PlainText);
        if (!label->hasScaledContents())
            label->adjustSize();
    }
    setFixedSize(m_scale.size(kClientDesign));

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry())
                 .topLeft());

    HidCtl = new hid::HidController(backend ? std::move(backend) : hid::makeDefaultBackend(), this);

    connectHandlers();
}

TKV3::~TKV3() = default;

void TKV3::onClick(QAbstractButton* button, Handler handler)
{
    connect(button, &QAbstractButton::clicked, this,
            [this, button, handler] { kv3::guarded([&] { (this->*handler)(button); }); });
}

void TKV3::connectHandlers()
{
    for (QAbstractButton* pageButton :
         {ui->btnShowRFID, ui->btnShowCard, ui->btnShowPrintf, ui->btnShowIbutton, ui->btnShowGuest,
          ui->btnShowDrawer, ui->btnShowAuto})
        onClick(pageButton, &TKV3::btnOnClick);
    onClick(ui->btnRFIDRead, &TKV3::btnRFIDReadClick);
    onClick(ui->btnCardRead, &TKV3::btnCardReadClick);
    onClick(ui->btnIbuttonRead, &TKV3::btnIbuttonReadClick);
    onClick(ui->btnGuest, &TKV3::btnGuestClick);
    onClick(ui->btnDrawer, &TKV3::btnDrawerClick);
    onClick(ui->btnPrint, &TKV3::btnPrintClick);
    onClick(ui->btnAutoStart, &TKV3::btnAutoStartClick);
    onClick(ui->btnAutoStop, &TKV3::btnAutoStopClick);
    onClick(ui->btnAutoRFID, &TKV3::btnAutoRFIDClick);
    // activated, not currentIndexChanged: the list's own filling must not load a picture.
    connect(ui->cbbPrintImage, &QComboBox::activated, this,
            [this] { kv3::guarded([&] { cbbPrintImageChange(ui->cbbPrintImage); }); });
}

void TKV3::FormCreate(QObject* /*Sender*/)
{
    btnOnClick(ui->btnShowAuto);
    fillPictureList();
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
}

void TKV3::showReportLog()
{
    ui->GroupBox1->show();
    setFixedSize(m_scale.size(kClientWithLogDesign));
}
