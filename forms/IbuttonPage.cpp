#include "IbuttonPage.h"

#include "Handlers.h"
#include "LabelText.h"
#include "procedures/IbuttonProcedure.h"
#include "recording/RunRecording.h"
#include "ui_IbuttonPage.h"

IbuttonPage::IbuttonPage(kv3::Terminal& terminal, kv3::Prompt& prompt, kv3::RunRecording& records,
                         QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::IbuttonPage>()), m_terminal(terminal), m_prompt(prompt),
      m_records(records)
{
    ui->setupUi(this);
    kv3::onClick(ui->btnIbuttonRead, this, [this] { btnIbuttonReadClick(); });
}

IbuttonPage::~IbuttonPage() = default;

kv3::IbuttonResult IbuttonPage::btnIbuttonReadClick()
{
    return m_records.record([this] { return read(); });
}

kv3::IbuttonResult IbuttonPage::read()
{
    kv3::IbuttonProcedure test(m_terminal, m_prompt);
    test.onChange = [this](const kv3::IbuttonResult& result) {
        kv3::setLabelText(ui->lblIbuttonID, result.label);
    };
    return test.run();
}
