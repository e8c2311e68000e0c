// SPDX-License-Identifier: GPL-3.0-or-later
// Window tests that run the terminal tests from their buttons, through the real HID
// controller, against the simulated terminal. Every display of the prompt is recorded
// with its texts and times, and so is the moment each reply reached the report log.
#pragma once

#include "GuiTestSupport.h"
#include "SimulatedTerminalControl.h"
#include "forms/MainFormUi.h"
#include "forms/Message.h"
#include "sim/SimulatedTerminal.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct PromptDisplay
{
    QString shownText;
    QString hiddenText;
    qint64 shownAt = -1;
    qint64 hiddenAt = -1;
    qint64 duration() const { return hiddenAt - shownAt; }
};

class PromptRecorder : public QObject
{
public:
    PromptRecorder(TfrmMessage* prompt, const QElapsedTimer& clock);

    std::vector<PromptDisplay> displays;
    // Runs inside the prompt's closing, once the display is recorded, with its index.
    std::function<void(size_t)> onHide;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmMessage* m_prompt;
    const QElapsedTimer& m_clock;
};

class ReaderTest : public GuiTest
{
protected:
    void TearDown() override;

    // Builds the main window at 110 dpi on the terminal, and the prompt window, anew
    // when the test built them before. The prompt's time-outs and the terminal's
    // delays both run at scale.
    void start(double scale, std::unique_ptr<hid::SimulatedTerminal> simulated);
    void start(double scale) { start(scale, std::make_unique<hid::SimulatedTerminal>()); }

    Controls ui() const { return controlsOf(*kv3); }
    // The terminal endpoint as the controller lists it.
    hid::HidDevice* endpoint() const;
    // Waits (event loop) for n output reports in all and returns what the terminal got.
    std::vector<std::vector<uint8_t>> receivedAfter(size_t n);

    // The report log's entries, newest first, each without its date-time line: the
    // lines as the memo shows them, joined by "\n".
    std::vector<QString> logEntries() const;
    // The date-time lines of the report log's entries, newest first.
    std::vector<QString> logDateLines() const;

    // A nominal time-out in real milliseconds at this test's scale.
    double scaled(double nominalMs) const { return nominalMs * m_scale; }
    // The display stayed up for its whole time-out.
    void expectFullWait(const PromptDisplay& display, double nominalMs) const;
    // The display closed after reply at the short time-out, well before its long one.
    void expectClosedAfterReply(const PromptDisplay& display, qint64 replyAt, double shortMs,
                                double longMs) const;

    hid::SimulatedTerminal* terminal = nullptr; // owned by the controller
    std::unique_ptr<TKV3> kv3;
    TfrmMessage* prompt = nullptr; // child of the main window
    std::unique_ptr<PromptRecorder> prompts;
    QElapsedTimer clock;
    std::vector<qint64> replyTimes; // when each entry reached the report log

private:
    double m_scale = 1.0;
};

// The whole output report as the terminal must receive it: the report ID, the frame,
// zeros up to the output report length of 41.
std::vector<uint8_t> outputReport(uint8_t reportId, const std::vector<uint8_t>& frame);
// A report log entry as the memo shows it: the ReportID line and the dump of count
// bytes, "XX " each, a line break after every eighth.
QString logEntry(uint8_t reportId, const std::vector<uint8_t>& data, int count);
// The bytes after the report ID of an input report of count bytes that carried data.
std::vector<uint8_t> padded(std::vector<uint8_t> data, size_t count);
