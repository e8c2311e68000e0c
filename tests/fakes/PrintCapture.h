// A stand-in printer for the tests: a listener on 127.0.0.1 that a CUPS queue with a
// socket:// device sends to, keeping each connection's bytes as one job; and the
// administration of the private CUPS server that CUPS_SERVER names.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <chrono>

namespace kv3::test {

class PrintCapture : public QObject
{
    Q_OBJECT
public:
    PrintCapture();

    quint16 port() const { return m_server.serverPort(); }
    QString deviceUri() const;
    // The bytes of every connection that has ended, in the order they ended.
    const QList<QByteArray>& jobs() const { return m_jobs; }

    // Runs the event loop until `count` jobs have arrived here and the server holds no
    // unfinished job, or until the time-out. True when both happened.
    bool waitForJobs(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(20));

signals:
    void jobReceived();

private:
    void acceptConnections();

    QTcpServer m_server;
    QList<QByteArray> m_jobs;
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
bool setDefault(const QString& queue);
bool stop(const QString& queue);
bool rejectJobs(const QString& queue);
// Removes the queue with all its jobs; a missing queue is no failure.
void remove(const QString& queue);

QList<CupsJob> jobs();
qsizetype unfinishedJobCount();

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
