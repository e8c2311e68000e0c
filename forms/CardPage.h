// SPDX-License-Identifier: GPL-3.0-or-later
// Magnetic stripe page: reads the three tracks of a card, one swipe per track.
#pragma once

#include "TestPage.h"
#include "procedures/CardProcedure.h"
#include "recording/RecordedTest.h"

#include <QWidget>
#include <memory>

namespace Ui {
class CardPage;
}
namespace kv3 {
class Prompt;
class RunRecording;
class Terminal;
} // namespace kv3

class CardPage : public TestPage
{
    Q_OBJECT
public:
    CardPage(kv3::Terminal& terminal, kv3::Prompt& prompt, kv3::RunRecording& records,
             QWidget* parent = nullptr);
    ~CardPage() override;

    const Ui::CardPage& controls() const { return *ui; }

    // The test as its button runs it: recorded, with the serial of the serial field.
    kv3::Recorded<kv3::CardResult> btnCardReadClick();
    // The test, with the track labels following each reply; what the automatic test runs.
    kv3::CardResult read();

    // The pass whose track the last test read last (2 after a test).
    int32_t nCard = 0;

private:
    std::unique_ptr<Ui::CardPage> ui;
    kv3::Terminal& m_terminal;
    kv3::Prompt& m_prompt;
    kv3::RunRecording& m_records;
};
