// SPDX-License-Identifier: GPL-3.0-or-later
// The printer-side tests: a drawer, the cutter, the test picture. Each hands its job
// to the print server and returns once the server has accepted it; a refusal or a
// missing printer throws Kv3Error with the message the operator sees.
#pragma once

#include "printing/PrinterCommands.h"

class QImage;

namespace kv3 {

// Opens drawer 0 or 1 of "Norim Printer".
void openDrawer(int drawer);
// Cuts the paper on "Norim Printer".
void cutPaper(CutMode mode);
// The receipt print test: the cut, then the picture on the default printer, one
// printer dot per picture pixel. Nothing is printed when the cut is refused.
void printReceiptTest(CutMode mode, const QImage& picture);

} // namespace kv3
