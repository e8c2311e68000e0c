// SPDX-License-Identifier: GPL-3.0-or-later
// What the picture job needs to know of its destination on the print server: the
// printer's resolution, so that each picture pixel becomes one printer dot, and the page
// with its printable area.
#pragma once

#include "PrintServer.h"

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>
#include <optional>

namespace kv3 {

// The resolution taken when the queue states none (a raw queue has no driver to say):
// 203 dpi, 8 dots per millimetre, that of the receipt printers this tool tests.
constexpr double kFallbackDotsPerInch = 203;

struct PageSetup
{
    // Dots per inch across and down the page.
    double dpiX = kFallbackDotsPerInch;
    double dpiY = kFallbackDotsPerInch;
    bool resolutionFromQueue = false;
    // The page and the margins around its printable area, in millimetres. A queue that
    // states no medium gets an A4 page printable to its edges.
    QSizeF pageMm{210, 297};
    QMarginsF marginsMm;
};

// The queue's printer-resolution-default (which the server takes from the PPD's
// DefaultResolution for a queue with a driver) and media-col-default. Nothing when the
// server does not answer or does not know the queue.
std::optional<PageSetup> queryPageSetup(ServerConnection& server, const QByteArray& queue);

} // namespace kv3
