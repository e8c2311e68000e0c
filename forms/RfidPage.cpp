// SPDX-License-Identifier: GPL-3.0-or-later
#include "RfidPage.h"

#include "Handlers.h"
#include "LabelText.h"
#include "procedures/RfidProcedure.h"
#include "recording/RunRecording.h"
#include "ui_RfidPage.h"

RfidPage::RfidPage(kv3::Terminal& terminal, kv3::Prompt& prompt, kv3::RunRecording& records, QWidget* parent)
    : TestPage(parent), ui(std::make_unique<Ui::RfidPage>()), m_terminal(terminal), m_prompt(prompt),
      m_records(records)
{
    ui->setupUi(this);
    onTest(ui->btnRFIDRead, kv3::stepCaption(kv3::step::kRfid),
           [this] { return std::optional(kv3::verdictOf(btnRFIDReadClick().step)); });
}

RfidPage::~RfidPage() = default;

kv3::Recorded<kv3::RfidResult> RfidPage::btnRFIDReadClick()
{
    return m_records.record([this] { return read(); });
}

kv3::RfidResult RfidPage::read()
{
    kv3::RfidProcedure test(m_terminal, m_prompt);
    test.onChange = [this](const kv3::RfidResult& result) { kv3::setLabelText(ui->lblRFID, result.label); };
    return test.run();
}
