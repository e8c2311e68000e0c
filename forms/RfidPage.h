// SPDX-License-Identifier: GPL-3.0-or-later
// RFID page: reads a contactless card and shows its four number bytes and their value.
#pragma once

#include "TestPage.h"
#include "procedures/RfidProcedure.h"
#include "recording/RecordedTest.h"

#include <QWidget>
#include <memory>

namespace Ui {
class RfidPage;
}
namespace kv3 {
class Prompt;
class RunRecording;
class Terminal;
} // namespace kv3

class RfidPage : public TestPage
{
    Q_OBJECT
public:
    RfidPage(kv3::Terminal& terminal, kv3::Prompt& prompt, kv3::RunRecording& records,
             QWidget* parent = nullptr);
    ~RfidPage() override;

    const Ui::RfidPage& controls() const { return *ui; }

    // The test as its button runs it: recorded, with the serial of the serial field.
    kv3::Recorded<kv3::RfidResult> btnRFIDReadClick();
    // The test, with lblRFID following each reply; what the automatic test runs.
    kv3::RfidResult read();

private:
    std::unique_ptr<Ui::RfidPage> ui;
    kv3::Terminal& m_terminal;
    kv3::Prompt& m_prompt;
    kv3::RunRecording& m_records;
};
