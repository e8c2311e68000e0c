#include "DrawerPage.h"

#include "Handlers.h"
#include "procedures/PrinterProcedures.h"
#include "ui_DrawerPage.h"

DrawerPage::DrawerPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::DrawerPage>())
{
    ui->setupUi(this);
    kv3::onClick(ui->btnDrawer, this, [this] { btnDrawerClick(); });
}

DrawerPage::~DrawerPage() = default;

int DrawerPage::chosenDrawer() const
{
    return ui->rbDrawer1->isChecked() ? 1 : 0;
}

void DrawerPage::btnDrawerClick()
{
    kv3::openDrawer(chosenDrawer());
}
