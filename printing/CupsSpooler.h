// The spooler over CUPS (libcups 2), on the server that libcups picks: CUPS_SERVER,
// else the client configuration, else the local scheduler.
//
// How the calls land in CUPS:
//   OpenPrinter       connect, find the queue (blanks of the name become underscores,
//                     else the queue whose description is the name); a stopped queue or
//                     one refusing jobs counts as missing, since a job there would wait
//   StartDocPrinter   Create-Job, titled with the document name
//   StartPagePrinter  Send-Document as raw data, so the bytes reach the device unaltered
//   WritePrinter      the document's request body
//   EndPagePrinter    succeeds while the document's stream is healthy
//   EndDocPrinter     finishes the document and succeeds only when the server accepted
//                     it; a job with no data, or one whose sending failed or was refused,
//                     is cancelled instead, so that nothing waits in the queue
//   ClosePrinter      cancels a job still open, disconnects
//
// Every call runs on a worker thread while the window keeps repainting, and fails once
// the server has left it unanswered for printServerTimeout() (PrintServer.h).
#pragma once

#include "Spooler.h"

namespace kv3 {

class CupsSpooler : public Spooler
{
public:
    bool OpenPrinter(const QString& printerName, Handle& handle) override;
    bool StartDocPrinter(Handle handle, const QString& documentName) override;
    bool StartPagePrinter(Handle handle) override;
    bool WritePrinter(Handle handle, const uint8_t* data, uint32_t count, uint32_t& written) override;
    bool EndPagePrinter(Handle handle) override;
    bool EndDocPrinter(Handle handle) override;
    bool ClosePrinter(Handle handle) override;
};

} // namespace kv3
