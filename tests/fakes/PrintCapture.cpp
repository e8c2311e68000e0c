#include "PrintCapture.h"

#include <QEventLoop>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>
#include <cups/cups.h>

namespace kv3::test {

namespace {

// CUPS announces nothing when a job completes, so the wait asks it at this pace.
constexpr std::chrono::milliseconds kJobPollInterval{50};
constexpr std::chrono::seconds kToolTimeout{20};

bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, QStringList{QStringLiteral("-h"), testServer::socketPath()} + arguments);
    if (!tool.waitForFinished(int(std::chrono::milliseconds(kToolTimeout).count())))
        return false;
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), tool.readAll().constData());
        return false;
    }
    return true;
}

http_t* connectToServer()
{
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 30000,
                        nullptr);
}

} // namespace

PrintCapture::PrintCapture()
{
    connect(&m_server, &QTcpServer::newConnection, this, &PrintCapture::acceptConnections);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("print capture cannot listen: %s", qPrintable(m_server.errorString()));
}

QString PrintCapture::deviceUri() const
{
    return QStringLiteral("socket://127.0.0.1:%1").arg(port());
}

void PrintCapture::acceptConnections()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto* received = new QByteArray;
        connect(socket, &QTcpSocket::readyRead, socket,
                [socket, received] { *received += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
            *received += socket->readAll();
            // Kept for the whole test: without its read buffer's spare capacity.
            received->squeeze();
            m_jobs.append(*received);
            delete received;
            socket->deleteLater();
            emit jobReceived();
        });
    }
}

bool PrintCapture::waitForJobs(qsizetype count, std::chrono::milliseconds timeout)
{
    QEventLoop loop;
    QTimer deadline;
    QTimer poll;
    bool done = false;
    const auto check = [&] {
        if (m_jobs.size() >= count && testServer::unfinishedJobCount() == 0) {
            done = true;
            loop.quit();
        }
    };
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&poll, &QTimer::timeout, &loop, check);
    connect(this, &PrintCapture::jobReceived, &loop, check);
    deadline.setSingleShot(true);
    deadline.start(timeout);
    poll.start(kJobPollInterval);
    check();
    if (!done)
        loop.exec();
    return done;
}

namespace testServer {

QString socketPath()
{
    return qEnvironmentVariable("CUPS_SERVER");
}

bool addRawQueue(const QString& queue, const QString& deviceUri, const QString& description)
{
    QStringList arguments{"-p", queue, "-v", deviceUri, "-m", "raw", "-E"};
    if (!description.isNull())
        arguments << "-D" << description;
    return runTool(QStringLiteral("lpadmin"), arguments);
}

bool setDefault(const QString& queue)
{
    return runTool(QStringLiteral("lpadmin"), {"-d", queue});
}

bool stop(const QString& queue)
{
    return runTool(QStringLiteral("cupsdisable"), {queue});
}

bool rejectJobs(const QString& queue)
{
    return runTool(QStringLiteral("cupsreject"), {queue});
}

void remove(const QString& queue)
{
    QProcess tool;
    tool.start(QStringLiteral("lpadmin"), {"-h", socketPath(), "-x", queue});
    tool.waitForFinished(int(std::chrono::milliseconds(kToolTimeout).count()));
}

QList<CupsJob> jobs()
{
    QList<CupsJob> result;
    http_t* http = connectToServer();
    if (!http)
        return result;
    cups_job_t* list = nullptr;
    const int count = cupsGetJobs2(http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        result.append({list[i].id, QString::fromUtf8(list[i].dest), QString::fromUtf8(list[i].title),
                       QString::fromUtf8(list[i].format), int(list[i].state)});
    }
    cupsFreeJobs(count, list);
    httpClose(http);
    return result;
}

qsizetype unfinishedJobCount()
{
    const QList<CupsJob> all = jobs();
    return std::count_if(all.begin(), all.end(), [](const CupsJob& job) { return !job.finished(); });
}

ServerOverride::ServerOverride(const QByteArray& server) : m_saved(qgetenv("CUPS_SERVER"))
{
    qputenv("CUPS_SERVER", server);
    cupsSetServer(nullptr); // forget the server libcups has already looked up
}

ServerOverride::~ServerOverride()
{
    qputenv("CUPS_SERVER", m_saved);
    cupsSetServer(nullptr);
}

} // namespace testServer

} // namespace kv3::test
