// SPDX-License-Identifier: GPL-3.0-or-later
// The spooler over CUPS (libcups 2), on the server that libcups names on the calling
// thread: CUPS_SERVER, else the client configuration, else the local scheduler.
//
// A raw document becomes one job, in these steps:
//   find the queue    blanks of the printer's name become underscores, else the queue
//                     whose description is the name; a stopped queue or one refusing
//                     jobs counts as missing, since a job there would wait
//   create the job    Create-Job, titled with the document's name
//   send the document Send-Document as raw data, so the bytes reach the device
//                     unaltered, then its bytes
//   end it            the document counts as taken only when the server accepted it;
//                     a job with no data, or one whose sending failed or was refused, is
//                     cancelled instead, so that nothing waits in the queue
//
// The steps run on one worker thread while the window keeps repainting. Each has
// printServerTimeout() (PrintServer.h) for the server's answers; a server that lets one
// pass is asked nothing more, so a job it left half-made stays held there, unprinted.
#pragma once

#include "Spooler.h"

namespace kv3 {

class CupsSpooler : public Spooler
{
public:
    bool printRawDocument(const QString& printerName, const QString& documentName,
                          QByteArrayView data) override;
};

} // namespace kv3
