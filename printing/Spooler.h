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
    // refuses or fails any part of the document. What a failed call opened is closed
    // again, and a document it began is abandoned rather than left waiting to print.
    // Blocks until the spooler has answered, for as long as the backend allows (see
    // CupsSpooler.h); the window keeps repainting meanwhile.
    virtual bool printRawDocument(const QString& printerName, const QString& documentName,
                                  QByteArrayView data) = 0;
};

} // namespace kv3
