#include "Message.h"

#include "ErrorBox.h"
#include "Placement.h"
#include "ui_Message.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace {
constexpr QSize kClientDesign{797, 226};
}

TfrmMessage::TfrmMessage(QWidget* mainWindow, double dpi)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TfrmMessage>())
{
    ui->setupUi(this);
    lblMessage = ui->lblMessage;

    const kv3::DesignScale scale(dpi);
    kv3::scaleForm(this, scale);
    setFixedSize(scale.size(kClientDesign));

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);

    // Closing the prompt must never count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);

    Timer = new PromptTimer(static_cast<uint32_t>(kInitialInterval.count()), this);
    connect(Timer, &PromptTimer::OnTimer, this,
            [this](QObject* sender) { kv3::guarded([&] { TimerTimer(sender); }); });
}

TfrmMessage::~TfrmMessage() = default;

void TfrmMessage::ask(const QString& text, std::chrono::milliseconds interval)
{
    lblMessage->setText(text);
    Timer->setInterval(interval);
}

void TfrmMessage::closeAfter(std::chrono::milliseconds interval)
{
    Timer->setInterval(interval);
}

void TfrmMessage::tell(const QString& text)
{
    lblMessage->setText(text);
}

QString TfrmMessage::text() const
{
    return lblMessage->text();
}

int TfrmMessage::ShowModal()
{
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
}

void TfrmMessage::TimerTimer(QObject* /*Sender*/)
{
    close();
}

void TfrmMessage::keyPressEvent(QKeyEvent* event)
{
    // The window has no control for ending the wait: Escape must not reject it.
    QWidget::keyPressEvent(event);
}

void TfrmMessage::placeOverMainWindow()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableVirtualGeometry() : QRect();
    const QRect ownerFrame = owner ? owner->frameGeometry() : desktop;
    move(kv3::centredOver(ownerFrame, frameGeometry().size(), desktop));
}
