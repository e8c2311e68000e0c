// SPDX-License-Identifier: GPL-3.0-or-later
// One raw document through a spooler that works, as the Windows spooler does, in seven
// calls on an open printer: open the printer, start the document, start its page, write
// the bytes, end the page, end the document, close the printer. The order and the
// clean-up after each failed step are kept here, apart from the system's calls, so that
// they are checked on any system.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace kv3 {

// Runs the seven calls for one document of data on the named printer; true when the
// spooler took it. Calls offers them, each true on success: open(printerName),
// startDocument(documentName), startPage(), write(data, written) (written: the bytes the
// spooler says it took), endPage(), endDocument() (true only when the spooler took the
// document) and close().
// A failed step ends what was opened before it: after a failed open, nothing; after a
// failed document start, the close; after any later failure, the end of the document and
// the close. The page is ended only after a successful write, and a successful write is a
// success whatever number of bytes it reports. A failed close goes unreported.
template <class Calls>
bool sendRawDocument(Calls& calls, const QString& printerName, const QString& documentName,
                     QByteArrayView data)
{
    if (!calls.open(printerName))
        return false;
    if (!calls.startDocument(documentName)) {
        calls.close();
        return false;
    }
    uint32_t written = 0;
    const bool pageDone = calls.startPage() && calls.write(data, written) && calls.endPage();
    // Ending the document is where the spooler takes or refuses it: it runs on every path
    // from here, and a refused document is not a printed one.
    const bool taken = calls.endDocument() && pageDone;
    calls.close();
    return taken;
}

} // namespace kv3
