// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrawerPage.h"

#include "Handlers.h"
#include "procedures/PrinterProcedures.h"
#include "recording/RunRecording.h"
#include "ui_DrawerPage.h"

DrawerPage::DrawerPage(kv3::RunRecording& records, QWidget* parent)
    : TestPage(parent), ui(std::make_unique<Ui::DrawerPage>()), m_records(records)
{
    ui->setupUi(this);
    onTest(ui->btnDrawer, kv3::stepCaption(kv3::step::kDrawer), [this] {
        btnDrawerClick();
        return std::optional(kv3::Verdict::pass());
    });
}

DrawerPage::~DrawerPage() = default;

int DrawerPage::chosenDrawer() const
{
    return ui->rbDrawer1->isChecked() ? 1 : 0;
}

void DrawerPage::btnDrawerClick()
{
    m_records.record([this] {
        const int drawer = chosenDrawer();
        kv3::openDrawer(drawer);
        return kv3::DrawerOpened{drawer};
    });
}

void DrawerPage::openChosenDrawer()
{
    kv3::openDrawer(chosenDrawer());
}
