// SPDX-License-Identifier: GPL-3.0-or-later
#include "IbuttonPage.h"

#include "Handlers.h"
#include "LabelText.h"
#include "procedures/IbuttonProcedure.h"
#include "recording/RunRecording.h"
#include "ui_IbuttonPage.h"

IbuttonPage::IbuttonPage(kv3::Terminal& terminal, kv3::Prompt& prompt, kv3::RunRecording& records,
                         QWidget* parent)
    : TestPage(parent), ui(std::make_unique<Ui::IbuttonPage>()), m_terminal(terminal), m_prompt(prompt),
      m_records(records)
{
    ui->setupUi(this);
    onTest(ui->btnIbuttonRead, kv3::stepCaption(kv3::step::kIbutton),
           [this] { return std::optional(kv3::verdictOf(btnIbuttonReadClick().step)); });
}

IbuttonPage::~IbuttonPage() = default;

kv3::Recorded<kv3::IbuttonResult> IbuttonPage::btnIbuttonReadClick()
{
    return m_records.record([this] { return read(); });
}

kv3::IbuttonResult IbuttonPage::read()
{
    kv3::IbuttonProcedure test(m_terminal, m_prompt);
    test.onChange = [this](const kv3::IbuttonResult& result) {
        // A 64-byte key's dump runs to eight lines: cut off above the button (its tip has all).
        kv3::setLabelTextAbove(ui->lblIbuttonID, result.label, ui->btnIbuttonRead->y());
    };
    return test.run();
}
