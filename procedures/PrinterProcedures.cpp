#include "PrinterProcedures.h"

#include "printing/PictureJob.h"
#include "printing/PrintRawData.h"

#include <QImage>

namespace kv3 {

void openDrawer(int drawer)
{
    const auto command = drawerCommand(drawer);
    PrintRawData(kRawPrinterName, kRawDocumentName, command.data(), static_cast<int32_t>(command.size()));
}

void cutPaper(CutMode mode)
{
    const auto command = cutCommand(mode);
    PrintRawData(kRawPrinterName, kRawDocumentName, command.data(), static_cast<int32_t>(command.size()));
}

void printReceiptTest(CutMode mode, const QImage& picture)
{
    cutPaper(mode);
    printPictureOnDefaultDestination(picture);
}

} // namespace kv3
