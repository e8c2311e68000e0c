// SPDX-License-Identifier: GPL-3.0-or-later
// The prompt window: tells the operator in very large type what to do, and is the
// means by which a reader test waits for its answer.
//
// The prompt protocol (kv3::Prompt):
//     frmMessage->ask(QStringLiteral("RFID请刷卡..."), 1200ms); // text and time-out
//     frmMessage->wait();               // shows it modally; returns when the timer fires
// A reply handler running during the wait calls closeAfter() with a short interval
// (and perhaps tell() with a text) so that the window closes that short time later.
// Under the text the window shows the time left of its wait.
//
// During an automatic run the window offers a stop (offerStop): its 停止 button or Esc
// ends the wait under way as a wait without an answer, and every later wait returns at
// once, so the test under way ends as a test without an answer, until the offer is
// withdrawn. Outside a run the window has no control for ending the wait.
//
// The window manager's close (Alt+F4, a task bar's menu) is the operator's too: during a
// run it stops as 停止 does; outside a run it is refused, and the wait goes on.
#pragma once

#include "DesignScale.h"
#include "PromptTimer.h"
#include "procedures/Prompt.h"

#include <QDialog>
#include <QFont>
#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace Ui {
class TfrmMessage;
}

class TfrmMessage : public QDialog, public kv3::Prompt
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInitialInterval{11000};

    // mainWindow is the window to centre over the first time and the dialog's parent.
    explicit TfrmMessage(QWidget* mainWindow = nullptr, double dpi = kv3::screenDpi());
    ~TfrmMessage() override;

    // kv3::Prompt: the text goes to lblMessage, every interval to the timer.
    void ask(const QString& text, std::chrono::milliseconds interval) override;
    void closeAfter(std::chrono::milliseconds interval) override;
    void tell(const QString& text) override;
    // Returns at once after a stop (see offerStop).
    void wait() override;

    // While an automatic run is under way: 停止 and Esc end the wait and call onStop,
    // and the later waits return at once. An empty function withdraws the offer.
    void offerStop(std::function<void()> onStop);
    bool stopOffered() const { return static_cast<bool>(m_onStop); }
    // The operator stopped during this offer.
    bool stopping() const { return m_stopping; }
    // Acts as the 停止 button does; nothing when no stop is offered.
    void btnStopClick();

    // What the prompt shows, and the timer's interval; both persist between waits.
    QString text() const;
    uint32_t interval() const { return Timer->Interval(); }

    // Blocks input to every other window, shows and activates the prompt (fitted to its
    // screen, centred over the main window the first time, where it was before every
    // later time) and processes events until the prompt closes. The result is not used.
    int ShowModal();

    // Every showing and hiding passes here; the timer follows it.
    void setVisible(bool visible) override;

public slots:
    // Closes the window, which ends a modal wait; a hidden window stays as it was.
    void TimerTimer(QObject* Sender = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The operator's stop, once per offer: true when it stopped now.
    bool stop();
    // Closes the window as the wait's own end (its timer, the stop).
    void closeWait();
    void placeOverMainWindow();
    // The designed size where the screen the prompt shows on has room for it; else as
    // wide as that screen, the text made smaller to fit and 停止 kept at the right.
    void fitToScreen();
    void showTimeLeft();
    void showText(const QString& text);

    QLabel* lblMessage = nullptr;
    QLabel* lblTimeLeft = nullptr;
    QPushButton* btnStop = nullptr;
    QTimer* m_timeLeftView = nullptr; // refreshes lblTimeLeft while shown
    // Counts down from creation, shown or hidden; the wait can never last longer than its
    // interval. It fires only while the window is shown.
    PromptTimer* Timer = nullptr;

    std::unique_ptr<Ui::TfrmMessage> ui;
    bool m_placed = false;
    QFont m_messageFont;     // lblMessage's as designed
    QSize m_designedSize;    // the client size at this window's scale
    int m_stopFromRight = 0; // btnStop's left edge, from the window's right edge
    std::function<void()> m_onStop;
    bool m_stopping = false;
    bool m_closingWait = false; // inside closeWait(): any other close is not the wait's
};
