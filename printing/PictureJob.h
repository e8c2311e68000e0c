// SPDX-License-Identifier: GPL-3.0-or-later
// The test picture as a one-page job on the default printer: on Windows drawn through the
// printer's driver, elsewhere a PDF page made by the tool itself and handed to the print
// server with every call bounded in time.
#pragma once

#include <QImage>

namespace kv3 {

// Prints the picture on the default destination at that destination's resolution.
// Throws Kv3Error with kNoDefaultPrinter (DefaultPrinter.h) when there is
// none or the server does not say in time, and with "Printer is not currently printing"
// when the destination refuses jobs or the job is not accepted in time. The window
// keeps repainting while the server is asked.
void printPictureOnDefaultDestination(const QImage& picture);

} // namespace kv3
