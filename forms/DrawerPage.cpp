// Cash drawer page: the drawer command goes to the receipt printer as a raw document.
#include "MainForm.h"
#include "MainFormUi.h"

#include "printing/PrintRawData.h"

void TKV3::btnDrawerClick(QObject* /*Sender*/)
{
    uint8_t command[5] = {0x1B, 0x43, 0x00, 0x00, 0x00};
    if (ui->rbDrawer1->isChecked())
        command[2] = 0x01;
    kv3::PrintRawData(kv3::kRawPrinterName, kv3::kRawDocumentName, command, sizeof command);
}
