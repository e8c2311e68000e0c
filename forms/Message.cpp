// SPDX-License-Identifier: GPL-3.0-or-later
#include "Message.h"

#include "ErrorBox.h"
#include "Placement.h"
#include "procedures/TimeScale.h"
#include "ui_Message.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
constexpr QSize kClientDesign{797, 226};
}

TfrmMessage::TfrmMessage(QWidget* mainWindow, double dpi)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TfrmMessage>())
{
    ui->setupUi(this);
    lblMessage = ui->lblMessage;
    lblTimeLeft = ui->lblTimeLeft;
    btnStop = ui->btnStop;
    connect(btnStop, &QPushButton::clicked, this, &TfrmMessage::btnStopClick);

    const kv3::DesignScale scale(dpi);
    kv3::scaleForm(this, scale);
    m_designedSize = scale.size(kClientDesign);
    setFixedSize(m_designedSize);
    m_stopFromRight = m_designedSize.width() - btnStop->x();
    m_messageFont = lblMessage->font();

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);

    // Closing the prompt must never count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);

    Timer = new PromptTimer(static_cast<uint32_t>(kInitialInterval.count()), this);
    connect(Timer, &PromptTimer::OnTimer, this,
            [this](QObject* sender) { kv3::guarded([&] { TimerTimer(sender); }); });

    m_timeLeftView = new QTimer(this);
    m_timeLeftView->setInterval(std::chrono::milliseconds(100));
    connect(m_timeLeftView, &QTimer::timeout, this, &TfrmMessage::showTimeLeft);
}

TfrmMessage::~TfrmMessage() = default;

void TfrmMessage::ask(const QString& text, std::chrono::milliseconds interval)
{
    showText(text);
    Timer->setInterval(interval);
}

void TfrmMessage::closeAfter(std::chrono::milliseconds interval)
{
    Timer->setInterval(interval);
}

void TfrmMessage::tell(const QString& text)
{
    showText(text);
}

void TfrmMessage::showText(const QString& text)
{
    // The very large type, made smaller only as far as a text needs to fit the window's
    // width on one line (Tahoma's stand-in runs wider than Tahoma at some resolutions).
    QFont font = m_messageFont;
    const int room = lblMessage->width();
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(font.pixelSize() - 1);
    if (font != lblMessage->font())
        lblMessage->setFont(font);
    lblMessage->setText(text);
}

void TfrmMessage::wait()
{
    // The operator stopped the run: the test under way gets no answer from here on.
    if (m_stopping)
        return;
    ShowModal();
}

void TfrmMessage::offerStop(std::function<void()> onStop)
{
    m_onStop = std::move(onStop);
    m_stopping = false;
    btnStop->setVisible(stopOffered());
}

void TfrmMessage::btnStopClick()
{
    if (stop())
        closeWait();
}

bool TfrmMessage::stop()
{
    if (!m_onStop || m_stopping)
        return false;
    m_stopping = true;
    m_onStop();
    return true;
}

void TfrmMessage::showTimeLeft()
{
    // In the wait's own seconds (the test time scale shortens them all alike).
    const double scale = kv3::timeScale() > 0 ? kv3::timeScale() : 1.0;
    const auto seconds = static_cast<long long>(std::ceil(Timer->timeLeft().count() / scale / 1000.0));
    lblTimeLeft->setText(tr("剩余 %1 秒").arg(seconds));
}

QString TfrmMessage::text() const
{
    return lblMessage->text();
}

int TfrmMessage::ShowModal()
{
    fitToScreen();
    if (!m_placed) {
        placeOverMainWindow();
        m_placed = true;
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    return exec();
}

void TfrmMessage::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // A firing of the hidden window has no effect: no need to wake up for it.
    if (Timer)
        Timer->setWindowShown(isVisible());
    if (m_timeLeftView) {
        if (isVisible()) {
            showTimeLeft();
            m_timeLeftView->start();
        } else {
            m_timeLeftView->stop();
        }
    }
}

void TfrmMessage::TimerTimer(QObject* /*Sender*/)
{
    closeWait();
}

void TfrmMessage::closeWait()
{
    const QScopedValueRollback own(m_closingWait, true);
    close();
}

void TfrmMessage::keyPressEvent(QKeyEvent* event)
{
    // Escape stops an automatic run; otherwise it must not reject the wait, which has
    // no control for ending it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && stopOffered()) {
        btnStopClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmMessage::closeEvent(QCloseEvent* event)
{
    // A close that is not the wait's own comes from the window manager (Alt+F4): a wait
    // ended so would look like a reader that did not answer.
    if (!m_closingWait && !stop()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmMessage::fitToScreen()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Frameless: the window's outer width is its client width.
    const int width = std::min(m_designedSize.width(), screen->availableGeometry().width());
    if (width == this->width())
        return;
    setFixedSize(width, m_designedSize.height());
    for (QLabel* label : {lblMessage, lblTimeLeft})
        label->resize(width, label->height());
    btnStop->move(width - m_stopFromRight, btnStop->y());
    showText(lblMessage->text());
}

void TfrmMessage::placeOverMainWindow()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableVirtualGeometry() : QRect();
    const QRect ownerFrame = owner ? owner->frameGeometry() : desktop;
    QPoint place = kv3::centredOver(ownerFrame, frameGeometry().size(), desktop);
    // A prompt as wide as a small screen, centred over a narrower window, would reach past
    // the screen's right edge: it moves in, as far as the left edge allows.
    if (desktop.isValid() && place.x() + frameGeometry().width() > desktop.right() + 1)
        place.setX(std::max(desktop.left(), desktop.right() + 1 - frameGeometry().width()));
    move(place);
}
