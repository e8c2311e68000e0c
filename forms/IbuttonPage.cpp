#include "IbuttonPage.h"

#include "Handlers.h"
#include "LabelText.h"
#include "procedures/IbuttonProcedure.h"
#include "ui_IbuttonPage.h"

IbuttonPage::IbuttonPage(kv3::Terminal& terminal, kv3::Prompt& prompt, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::IbuttonPage>()), m_terminal(terminal), m_prompt(prompt)
{
    ui->setupUi(this);
    kv3::onClick(ui->btnIbuttonRead, this, [this] { btnIbuttonReadClick(); });
}

IbuttonPage::~IbuttonPage() = default;

kv3::IbuttonResult IbuttonPage::btnIbuttonReadClick()
{
    kv3::IbuttonProcedure test(m_terminal, m_prompt);
    test.onChange = [this](const kv3::IbuttonResult& result) {
        kv3::setLabelText(ui->lblIbuttonID, result.label);
    };
    return test.run();
}
