// The test picture as a one-page job on the default destination, made by the tool itself
// (a PDF page) and handed to the server with every call bounded in time.
#pragma once

#include "PageSetup.h"

#include <QByteArray>
#include <QImage>

namespace kv3 {

// The picture on one PDF page laid out as setup says: its top-left corner at the origin
// of the printable area, each pixel one printer dot (1/dpiX inch across, 1/dpiY inch
// down). A null picture gives an empty page.
QByteArray renderPicturePage(const QImage& picture, const PageSetup& setup);

// Prints the picture on the default destination at that destination's resolution.
// Throws Kv3Error with kNoDefaultPrinter (DefaultPrinter.h) when there is
// none or the server does not say in time, and with "Printer is not currently printing"
// when the destination refuses jobs or the job is not accepted in time. The window
// keeps repainting while the server is asked.
void printPictureOnDefaultDestination(const QImage& picture);

} // namespace kv3
