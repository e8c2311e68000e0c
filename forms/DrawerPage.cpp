#include "DrawerPage.h"

#include "Handlers.h"
#include "RunRecording.h"
#include "procedures/PrinterProcedures.h"
#include "records/ResultRecords.h"
#include "ui_DrawerPage.h"

DrawerPage::DrawerPage(kv3::RunRecording& records, QWidget* parent)
    : TestPage(parent), ui(std::make_unique<Ui::DrawerPage>()), m_records(records)
{
    ui->setupUi(this);
    onTest(ui->btnDrawer, kv3::stepName::kDrawer, [this] {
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
    m_records.record(kv3::step::kDrawer, [this](kv3::RunRecorder& run) {
        const int drawer = chosenDrawer();
        kv3::openDrawer(drawer);
        run.stepEnded(kv3::drawerStep(drawer));
    });
}

void DrawerPage::openChosenDrawer()
{
    kv3::openDrawer(chosenDrawer());
}
