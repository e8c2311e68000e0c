// SPDX-License-Identifier: GPL-3.0-or-later
// The spooler on Windows: a raw document goes through winspool's seven calls
// (RawDocumentSteps.h), OpenPrinterW to ClosePrinter, as a level-1 document with data
// type "RAW", so the bytes reach the device unaltered. The printer is looked for by
// name first, then as the printer whose comment is that name: a printer shared from a
// CUPS server (as Wine maps them) carries the queue's name, blanks as underscores, and
// the description people know it by in its comment. Each call returns when the spooler
// returns; the spooler's own waits bound them.
#pragma once

#include "Spooler.h"

namespace kv3 {

class WindowsSpooler : public Spooler
{
public:
    bool printRawDocument(const QString& printerName, const QString& documentName,
                          QByteArrayView data) override;
};

} // namespace kv3
