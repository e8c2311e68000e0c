// SPDX-License-Identifier: GPL-3.0-or-later
// One job of one document on a queue of the print server: created, sent, finished. A
// job counts as printed only once the server has accepted its whole document; one
// that fails before is cancelled, so that nothing is left waiting in the queue.
#pragma once

#include "PrintServer.h"

#include <QByteArray>
#include <QString>

namespace kv3 {

class CupsJob
{
public:
    CupsJob(ServerConnection& server, const QByteArray& queue);
    // Cancels a job that was created and not finished.
    ~CupsJob();
    CupsJob(const CupsJob&) = delete;
    CupsJob& operator=(const CupsJob&) = delete;

    // Create-Job; a null title leaves the server's default.
    bool create(const QString& title);
    // Opens the job's only document; format is a MIME type such as CUPS_FORMAT_RAW.
    bool startDocument(const char* format);
    bool write(const char* data, size_t size);
    // Ends the document and reads the server's verdict on it: true only when it was
    // accepted. A refused document, or one whose answer does not come, is cancelled.
    bool finish();
    // Cancels the job unless it was finished; nothing is asked of a server that has
    // stopped answering.
    void cancel();

private:
    bool created() const { return m_id > 0; }
    bool cancelJob(int id);

    ServerConnection& m_server;
    QByteArray m_queue;
    int m_id = 0;
    bool m_documentStarted = false;
    bool m_failed = false;
};

} // namespace kv3
