// The prompt window: tells the operator in very large type what to do, and is the
// means by which a reader test waits for its answer.
//
// The prompt protocol:
//     frmMessage->lblMessage->setText(QStringLiteral("RFID请刷卡..."));
//     frmMessage->Timer->setInterval(1200);
//     frmMessage->ShowModal();          // returns when the timer fires
//     if (frmMessage->lblMessage->text() == "OK") ...
// A reply handler running during the wait sets a short interval (and perhaps a text)
// so that the window closes that short time later.
#pragma once

#include "DesignScale.h"
#include "PromptTimer.h"

#include <QDialog>
#include <chrono>
#include <memory>

class QLabel;

namespace Ui {
class TfrmMessage;
}

class TfrmMessage : public QDialog
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInitialInterval{11000};

    // mainWindow is the window to centre over the first time and the dialog's parent.
    explicit TfrmMessage(QWidget* mainWindow = nullptr, double dpi = kv3::screenDpi());
    ~TfrmMessage() override;

    QLabel* lblMessage = nullptr;
    // Counts down from creation, shown or hidden; the wait can never last longer than its
    // interval. It fires only while the window is shown.
    PromptTimer* Timer = nullptr;

    // Blocks input to every other window, shows and activates the prompt (centred over
    // the main window the first time, where it was before every later time) and
    // processes events until the prompt closes. The result is not used.
    int ShowModal();

    // Every showing and hiding passes here; the timer follows it.
    void setVisible(bool visible) override;

public slots:
    // Closes the window, which ends a modal wait; a hidden window stays as it was.
    void TimerTimer(QObject* Sender = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeOverMainWindow();

    std::unique_ptr<Ui::TfrmMessage> ui;
    bool m_placed = false;
};
