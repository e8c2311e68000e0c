// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardPage.h"

#include "Handlers.h"
#include "LabelText.h"
#include "procedures/CardProcedure.h"
#include "recording/RunRecording.h"
#include "ui_CardPage.h"

CardPage::CardPage(kv3::Terminal& terminal, kv3::Prompt& prompt, kv3::RunRecording& records, QWidget* parent)
    : TestPage(parent), ui(std::make_unique<Ui::CardPage>()), m_terminal(terminal), m_prompt(prompt),
      m_records(records)
{
    ui->setupUi(this);
    onTest(ui->btnCardRead, kv3::stepCaption(kv3::step::kCard),
           [this] { return std::optional(kv3::verdictOf(btnCardReadClick().step)); });
}

CardPage::~CardPage() = default;

kv3::Recorded<kv3::CardResult> CardPage::btnCardReadClick()
{
    return m_records.record([this] { return read(); });
}

kv3::CardResult CardPage::read()
{
    kv3::CardProcedure test(m_terminal, m_prompt);
    test.nCard = nCard;
    test.onChange = [this](const kv3::CardResult& result) {
        QLabel* const labels[] = {ui->lblCard1, ui->lblCard2, ui->lblCard3};
        for (int track = 0; track < 3; ++track) {
            if (labels[track]->text() != result.tracks[track])
                kv3::setLabelText(labels[track], result.tracks[track]);
        }
    };
    const kv3::CardResult result = test.run();
    nCard = test.nCard;
    return result;
}
