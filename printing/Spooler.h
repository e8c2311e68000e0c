// SPDX-License-Identifier: GPL-3.0-or-later
// The print spooler as the raw printer channel uses it: one call hands one document of
// raw bytes to one printer and says whether the spooler took it.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace kv3 {

class Spooler
{
public:
    virtual ~Spooler() = default;

    // Sends data, unaltered and in one piece, to the printer named printerName as one
    // document titled documentName. Returns true once the spooler has taken the whole
    // document; false when the printer is not there or not usable, or when the spooler
    // refuses or fails any part of the document. A failed call closes what it opened
    // before it returns, as far as the spooler still answers.
    // Blocks until the spooler has answered: on CUPS for a bounded time, on one worker
    // thread while the window keeps repainting (CupsSpooler.h); on Windows for as long as
    // the system's spooler takes (WindowsSpooler.h).
    virtual bool printRawDocument(const QString& printerName, const QString& documentName,
                                  QByteArrayView data) = 0;
};

} // namespace kv3
