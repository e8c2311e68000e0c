// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrinterProcedures.h"

#include "printing/PictureJob.h"
#include "printing/PrintRawData.h"

#include <QImage>

namespace kv3 {

namespace {

// One printer command as a raw document of its own on "Norim Printer", or the queue
// the station chose for it.
template <size_t N> void sendCommand(const std::array<uint8_t, N>& command)
{
    PrintRawData(rawPrinterName(), kRawDocumentName, command.data(), static_cast<int32_t>(command.size()));
}

} // namespace

void openDrawer(int drawer)
{
    sendCommand(drawerCommand(drawer));
}

void cutPaper(CutMode mode)
{
    sendCommand(cutCommand(mode));
}

void printReceiptTest(CutMode mode, const QImage& picture)
{
    cutPaper(mode);
    printPictureOnDefaultDestination(picture);
}

} // namespace kv3
