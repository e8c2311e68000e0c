// SPDX-License-Identifier: GPL-3.0-or-later
// iButton page: reads a touched key and shows the bytes of the reply.
#pragma once

#include "TestPage.h"
#include "procedures/IbuttonProcedure.h"
#include "recording/RecordedTest.h"

#include <QWidget>
#include <memory>

namespace Ui {
class IbuttonPage;
}
namespace kv3 {
class Prompt;
class RunRecording;
class Terminal;
} // namespace kv3

class IbuttonPage : public TestPage
{
    Q_OBJECT
public:
    IbuttonPage(kv3::Terminal& terminal, kv3::Prompt& prompt, kv3::RunRecording& records,
                QWidget* parent = nullptr);
    ~IbuttonPage() override;

    const Ui::IbuttonPage& controls() const { return *ui; }

    // The test as its button runs it: recorded, with the serial of the serial field.
    kv3::Recorded<kv3::IbuttonResult> btnIbuttonReadClick();
    // The test, with lblIbuttonID following each reply; what the automatic test runs.
    kv3::IbuttonResult read();

private:
    std::unique_ptr<Ui::IbuttonPage> ui;
    kv3::Terminal& m_terminal;
    kv3::Prompt& m_prompt;
    kv3::RunRecording& m_records;
};
