// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in printer for the tests: a listener on 127.0.0.1 that a CUPS queue with a
// socket:// device sends to, keeping each connection's bytes as one job; and the
// administration of the private CUPS server that CUPS_SERVER names.
#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalSocket>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <functional>
#include <optional>

namespace kv3::test {

class PrintCapture : public QObject
{
    Q_OBJECT
public:
    PrintCapture();
    ~PrintCapture() override;

    quint16 port() const { return m_server.serverPort(); }
    QString deviceUri() const;
    // The bytes of every connection that has ended, in the order they ended.
    const QList<QByteArray>& jobs() const { return m_jobs; }
    // Lets go of the jobs received so far, for tests that print without end.
    void forgetJobs() { m_jobs.clear(); }

    // Runs the event loop until `count` jobs have arrived here and the server holds no
    // unfinished job, or until the time-out. True when both happened.
    bool waitForJobs(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Runs the event loop until `count` jobs have arrived here, whatever the server still
    // holds, or until the time-out. True when they did.
    bool waitForReceived(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // Every job that reaches this capture through queue before a marker job sent there
    // now: a queue prints its jobs in order and skips only the held ones, so once the
    // marker has come, every job the server was going to print there first has come
    // too. Waits for the marker (which then leaves jobs()); nothing when it does not come
    // in time.
    std::optional<QList<QByteArray>>
    jobsAheadOfMarker(const QString& queue, std::chrono::milliseconds timeout = std::chrono::seconds(20));

signals:
    void jobReceived();

private:
    void acceptConnections();
    // Runs the event loop until done() holds after a job's arrival, or the time-out.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    QTcpServer m_server;
    QList<QByteArray> m_jobs;
};

// A print server that stops answering: a listener on 127.0.0.1 that passes the first
// `answered` requests on to the private server (CUPS_SERVER when it is made) and then
// holds every connection open without a word, as a wedged cupsd does. With 0 it accepts
// and never replies at all.
class StallingServer : public QObject
{
    Q_OBJECT
public:
    explicit StallingServer(int answered);

    // What CUPS_SERVER takes to reach it.
    QByteArray address() const;
    // Requests that clients have begun, the held ones included.
    int requestsSeen() const { return m_seen; }

    enum class Moment
    {
        // Before any byte of the request is passed on.
        BeforeRequest,
        // Once the read that began the request has been passed on, before the next
        // bytes: for a document, after its request's head and before its data.
        AfterRequestBegan
    };
    // Runs action once, at that moment of request `index` (counted from 0), on the
    // thread that made this server and with CUPS_SERVER naming the private server: the
    // way to change that server in the middle of a client's call.
    void interrupt(int index, Moment moment, std::function<void()> action);

private:
    void acceptConnections();
    void passOn(QLocalSocket* upstream, const QByteArray& data, bool& stalled);
    void runInterruption();

    QTcpServer m_server;
    QString m_upstreamPath;
    int m_answered;
    int m_seen = 0;
    int m_interruptAt = -1;
    Moment m_moment = Moment::BeforeRequest;
    std::function<void()> m_interruption;
    bool m_interruptionDue = false;
};

struct CupsJob
{
    int id = 0;
    QString queue;
    QString title;
    QString format;
    int state = 0; // ipp_jstate_t: 3 pending ... 7 canceled, 8 aborted, 9 completed
    bool finished() const { return state >= 7; }
};

// The private server of the tests, through its socket in CUPS_SERVER. The queue
// changes run the server's command-line tools and return whether they succeeded.
namespace testServer {

QString socketPath();

// Creates or changes a raw queue sending to the capture, enabled and accepting jobs.
bool addRawQueue(const QString& queue, const QString& deviceUri, const QString& description = {});
// Prints bytes on queue as a raw job, as another program on the machine would.
bool printRaw(const QString& queue, const QByteArray& bytes);

// A printer as its driver description (PPD) states it: the default resolution as a PPD
// writes it ("203dpi", "180x360dpi"), the one page size, and the printable area as a
// PPD's ImageableArea (left, bottom, right, top, from the lower-left corner), all in
// points. PDF documents pass to the device unfiltered.
struct PpdPrinter
{
    QByteArray resolution;
    QSizeF pagePt;
    QRectF imageablePt;
};

// Creates or changes a queue with that PPD, sending to the capture, enabled.
bool addPpdQueue(const QString& queue, const QString& deviceUri, const PpdPrinter& printer);
bool setDefault(const QString& queue);
bool stop(const QString& queue);
bool rejectJobs(const QString& queue);
// Removes the queue with all its jobs; a missing queue is no failure.
void remove(const QString& queue);

QList<CupsJob> jobs();
qsizetype unfinishedJobCount();
// The id of the newest job the server knows, 0 when none; jobs made later have higher
// ids. With jobsAfter, a test sees its own jobs and not the history of earlier tests,
// whose queue of the same name may have been removed while a job was still printing.
int lastJobId();
QList<CupsJob> jobsAfter(int jobId);

// Points libcups of this thread (and so Qt's print support on it) at another server
// for the object's lifetime, such as a socket nobody listens on.
class ServerOverride
{
public:
    explicit ServerOverride(const QByteArray& server);
    ~ServerOverride();
    ServerOverride(const ServerOverride&) = delete;
    ServerOverride& operator=(const ServerOverride&) = delete;

private:
    QByteArray m_saved;
};

} // namespace testServer

} // namespace kv3::test
