// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintCapture.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <cups/cups.h>
#include <memory>
#include <utility>

namespace kv3::test {

namespace {

// CUPS announces nothing when a job completes, so the wait asks it at this pace.
constexpr std::chrono::milliseconds kJobPollInterval{50};
// Bounds each run of a command-line tool, and also the relay's wait for its upstream connection.
constexpr std::chrono::seconds kToolTimeout{20};

// True only when the tool ran to its end with exit code 0. A tool that cannot start or exceeds the
// time-out gives false without a warning; one that fails has its output logged, with stderr merged
// in so that the reason shows.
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

// Connects without encryption, blocking, with a 30000 ms limit. The result is null on failure;
// otherwise the caller closes it with httpClose().
http_t* connectToServer()
{
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 30000,
                        nullptr);
}

} // namespace

// Port 0 lets the system choose a free port, so tests running side by side do not collide. Read it
// through deviceUri() after construction.
PrintCapture::PrintCapture()
{
    connect(&m_server, &QTcpServer::newConnection, this, &PrintCapture::acceptConnections);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("print capture cannot listen: %s", qPrintable(m_server.errorString()));
}

// The connections still open end first, while the list they end into is there: left
// to the server, they would end only after it, and append to a list already gone.
PrintCapture::~PrintCapture()
{
    qDeleteAll(m_server.findChildren<QTcpSocket*>());
}

QString PrintCapture::deviceUri() const
{
    return QStringLiteral("socket://127.0.0.1:%1").arg(port());
}

void PrintCapture::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is drained each time.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Collects this connection's bytes. The disconnected handler below moves them to the list
        // and frees the buffer.
        auto* received = new QByteArray;
        connect(socket, &QTcpSocket::readyRead, socket,
                [socket, received] { *received += socket->readAll(); });
        // The end of the connection is the end of the job. Bytes still unread are fetched first,
        // and the job is in the list before the signal goes out, since the waits look at m_jobs
        // when it arrives. A connection that sent nothing still adds an empty job.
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

// Waits for two things: enough captured jobs, and no unfinished job on the server in any queue.
// The bytes arrive before CUPS marks the job completed, so the count alone would return too early.
// The server is asked only once the count is reached.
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
    // The condition may hold already. A quit() before exec() has no effect on the loop, so the
    // done flag decides whether to enter it.
    check();
    if (!done)
        loop.exec();
    return done;
}

// Takes the private server's path now, so create this object before CUPS_SERVER is pointed at it;
// otherwise it would relay to itself. With answered = 2, requests 0 and 1 pass and request 2
// stalls its connection.
StallingServer::StallingServer(int answered) : m_upstreamPath(testServer::socketPath()), m_answered(answered)
{
    connect(&m_server, &QTcpServer::newConnection, this, &StallingServer::acceptConnections);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("stalling server cannot listen: %s", qPrintable(m_server.errorString()));
}

// Host and port without a scheme, the form CUPS_SERVER takes.
QByteArray StallingServer::address() const
{
    return QByteArrayLiteral("127.0.0.1:") + QByteArray::number(m_server.serverPort());
}

void StallingServer::acceptConnections()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        client->setParent(this);
        auto* upstream = new QLocalSocket(this);
        // One flag per connection, shared by its handlers, which keep it alive. The request count,
        // in contrast, runs across all connections.
        auto stalled = std::make_shared<bool>(false);
        connect(client, &QTcpSocket::readyRead, this,
                [=, this] { passOn(upstream, client->readAll(), *stalled); });
        // Once stalled, neither answers nor the upstream's hang-up reach the client, so it is left
        // waiting on a connection that stays open.
        connect(upstream, &QLocalSocket::readyRead, client, [=] {
            if (!*stalled)
                client->write(upstream->readAll());
        });
        connect(client, &QTcpSocket::disconnected, upstream, &QLocalSocket::disconnectFromServer);
        connect(upstream, &QLocalSocket::disconnected, client, [=] {
            if (!*stalled)
                client->disconnectFromHost();
        });
    }
}

// The index starts at 0 and counts requests over all connections since this server was created,
// not since this call. One interruption is held at a time; a second call replaces it.
void StallingServer::interrupt(int index, Moment moment, std::function<void()> action)
{
    m_interruptAt = index;
    m_moment = moment;
    m_interruption = std::move(action);
}

void StallingServer::runInterruption()
{
    m_interruptionDue = false;
    // Emptied before the call, so the action runs once even if it leads back here, and an
    // interrupt() made inside the action is kept for later.
    const std::function<void()> action = std::exchange(m_interruption, {});
    if (!action)
        return;
    // The client's CUPS_SERVER names this server, which waits for the action: the
    // action's own requests go straight to the private server.
    testServer::ServerOverride upstream(QFile::encodeName(m_upstreamPath));
    action();
}

// Requests are told apart by their request line: libcups sends one request at a time,
// waits for its answer, and begins the next in a write of its own, so a request line
// starts a read or follows a line break.
void StallingServer::passOn(QLocalSocket* upstream, const QByteArray& data, bool& stalled)
{
    if (stalled)
        return;
    // Passes on the bytes from up to, but not including, to. The upstream connection is made at
    // the first bytes, and again if it has dropped since; an empty range does not connect at all.
    const auto send = [&](qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        if (upstream->state() == QLocalSocket::UnconnectedState) {
            upstream->connectToServer(m_upstreamPath);
            upstream->waitForConnected(int(std::chrono::milliseconds(kToolTimeout).count()));
        }
        upstream->write(data.mid(from, to - from));
        upstream->flush();
    };
    // An interruption set for after a request was only noted when its request line came by. It
    // runs here, when the next data from a client arrives and before that data is passed on.
    if (m_interruptionDue)
        runInterruption();
    // Bytes from sent to end are still to be forwarded. If a read holds the last answered request
    // in bytes 0 to 199 and the next one starts at 200, end becomes 200 and the second is dropped.
    qsizetype sent = 0;
    qsizetype end = data.size();
    for (qsizetype i = 0; i < data.size(); ++i) {
        if ((i > 0 && data[i - 1] != '\n') || !(data.mid(i, 6) == "POST /" || data.mid(i, 5) == "GET /"))
            continue;
        const int index = m_seen++;
        if (index >= m_answered) {
            stalled = true;
            end = i;
            break;
        }
        if (index == m_interruptAt && m_interruption) {
            // What came before this request goes out first, then the action runs, and the request
            // itself follows with the final send. The server thus handles the request in the state
            // the action left behind.
            if (m_moment == Moment::BeforeRequest) {
                send(sent, i);
                sent = i;
                runInterruption();
            } else {
                m_interruptionDue = true;
            }
        }
    }
    send(sent, end);
}

// The condition is tested at the start, after each captured job and once more at the end. It must
// therefore depend on captured jobs: a change elsewhere does not wake the loop before the
// time-out.
bool PrintCapture::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer deadline;
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &PrintCapture::jobReceived, &loop, [&] {
        if (done())
            loop.quit();
    });
    deadline.setSingleShot(true);
    deadline.start(timeout);
    loop.exec();
    return done();
}

// Returns as soon as the bytes are here, unlike waitForJobs(), which also wants the server to have
// finished its jobs.
bool PrintCapture::waitForReceived(qsizetype count, std::chrono::milliseconds timeout)
{
    return waitUntil([&] { return m_jobs.size() >= count; }, timeout);
}

// Prints a marker behind whatever the queue already holds, so its arrival shows that the earlier
// jobs are through. An empty list thus means that nothing was printed, without waiting out a
// time-out. nullopt means the marker could not be printed or did not arrive in time.
std::optional<QList<QByteArray>> PrintCapture::jobsAheadOfMarker(const QString& queue,
                                                                 std::chrono::milliseconds timeout)
{
    // No tool prints this; its job is told apart by its bytes.
    static const QByteArray kMarker = "kv3 test marker\n";
    if (!testServer::printRaw(queue, kMarker) ||
        !waitUntil([&] { return m_jobs.contains(kMarker); }, timeout))
        return std::nullopt;
    // With jobs A, B and the marker captured, the result is A and B. Only the marker leaves
    // m_jobs, so later counts are not off by one and a second call finds its own marker.
    const qsizetype marker = m_jobs.indexOf(kMarker);
    QList<QByteArray> ahead = m_jobs.first(marker);
    m_jobs.removeAt(marker);
    return ahead;
}

namespace testServer {

// Read from the environment at each call, so inside a ServerOverride it gives the override's
// server.
QString socketPath()
{
    return qEnvironmentVariable("CUPS_SERVER");
}

// The raw model passes job bytes through unfiltered. The -E has to follow -p, where it enables the
// queue and lets it accept jobs; ahead of it, it would ask for encryption. A null description
// leaves the option out, an empty one is passed on.
bool addRawQueue(const QString& queue, const QString& deviceUri, const QString& description)
{
    QStringList arguments{"-p", queue, "-v", deviceUri, "-m", "raw", "-E"};
    if (!description.isNull())
        arguments << "-D" << description;
    return runTool(QStringLiteral("lpadmin"), arguments);
}

// The tool is another process that reads the file by name, so the bytes must be flushed first, and
// the file must exist until the tool returns.
bool printRaw(const QString& queue, const QByteArray& bytes)
{
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    return runTool(QStringLiteral("lp"), {"-d", queue, "-o", "raw", "-t", "marker", file.fileName()});
}

bool addPpdQueue(const QString& queue, const QString& deviceUri, const PpdPrinter& printer)
{
    // "180x360dpi" gives HWResolution [180 360], "203dpi" [203 203].
    QList<QByteArray> dots = printer.resolution.chopped(3).split('x');
    if (dots.size() == 1)
        dots << dots.first();
    const QByteArray size =
        QByteArray::number(printer.pagePt.width()) + ' ' + QByteArray::number(printer.pagePt.height());
    // The PPD reads these four numbers as lower-left x and y, then upper-right x and y, measured
    // from the bottom of the page. So top() must hold the smaller y: left 5, top 10, right 200,
    // bottom 590 gives "5 10 200 590".
    const QRectF& area = printer.imageablePt;
    const QByteArray imageable = QByteArray::number(area.left()) + ' ' + QByteArray::number(area.top()) +
                                 ' ' + QByteArray::number(area.right()) + ' ' +
                                 QByteArray::number(area.bottom());
    // The page size and imageable area appear under the single choice Roll, and the resolution is
    // the only one offered, so the defaults are the values the test gave. The cupsFilter line with
    // "-" accepts PDF without a printer filter.
    QByteArray ppd = "*PPD-Adobe: \"4.3\"\n"
                     "*FormatVersion: \"4.3\"\n"
                     "*FileVersion: \"1.0\"\n"
                     "*LanguageVersion: English\n"
                     "*LanguageEncoding: ISOLatin1\n"
                     "*PCFileName: \"KV3TEST.PPD\"\n"
                     "*Manufacturer: \"Test\"\n"
                     "*Product: \"(Test Printer)\"\n"
                     "*ModelName: \"Test Printer\"\n"
                     "*ShortNickName: \"Test Printer\"\n"
                     "*NickName: \"Test Printer\"\n"
                     "*PSVersion: \"(3010.000) 0\"\n"
                     "*LanguageLevel: \"3\"\n"
                     "*ColorDevice: False\n"
                     "*DefaultColorSpace: Gray\n"
                     "*FileSystem: False\n"
                     "*Throughput: \"1\"\n"
                     "*LandscapeOrientation: Plus90\n"
                     "*TTRasterizer: Type42\n"
                     "*cupsVersion: 2.4\n"
                     "*cupsFilter: \"application/pdf 0 -\"\n"
                     // The backend would ask the capture for supply levels over SNMP.
                     "*cupsSNMPSupplies: False\n"
                     "*OpenUI *PageSize/Media Size: PickOne\n"
                     "*OrderDependency: 10 AnySetup *PageSize\n"
                     "*DefaultPageSize: Roll\n"
                     "*PageSize Roll/Roll: \"<</PageSize[" +
                     size +
                     "]>>setpagedevice\"\n"
                     "*CloseUI: *PageSize\n"
                     "*OpenUI *PageRegion: PickOne\n"
                     "*OrderDependency: 10 AnySetup *PageRegion\n"
                     "*DefaultPageRegion: Roll\n"
                     "*PageRegion Roll/Roll: \"<</PageSize[" +
                     size +
                     "]>>setpagedevice\"\n"
                     "*CloseUI: *PageRegion\n"
                     "*DefaultImageableArea: Roll\n"
                     "*ImageableArea Roll/Roll: \"" +
                     imageable +
                     "\"\n"
                     "*DefaultPaperDimension: Roll\n"
                     "*PaperDimension Roll/Roll: \"" +
                     size +
                     "\"\n"
                     "*OpenUI *Resolution/Resolution: PickOne\n"
                     "*OrderDependency: 10 AnySetup *Resolution\n"
                     "*DefaultResolution: " +
                     printer.resolution +
                     "\n"
                     "*Resolution " +
                     printer.resolution + "/" + printer.resolution + ": \"<</HWResolution[" + dots[0] + ' ' +
                     dots[1] +
                     "]>>setpagedevice\"\n"
                     "*CloseUI: *Resolution\n";
    QTemporaryFile file;
    if (!file.open() || file.write(ppd) != ppd.size() || !file.flush())
        return false;
    return runTool(QStringLiteral("lpadmin"), {"-p", queue, "-v", deviceUri, "-P", file.fileName(), "-E"});
}

bool setDefault(const QString& queue)
{
    return runTool(QStringLiteral("lpadmin"), {"-d", queue});
}

// A stopped queue still accepts jobs and holds them, so they stay unfinished and waitForJobs()
// runs into its time-out.
bool stop(const QString& queue)
{
    return runTool(QStringLiteral("cupsdisable"), {queue});
}

// The opposite of stop(): new jobs are refused, while those already queued go on printing.
bool rejectJobs(const QString& queue)
{
    return runTool(QStringLiteral("cupsreject"), {queue});
}

// Does not go through runTool(), so removing a queue that does not exist logs no warning. The
// outcome is not reported.
void remove(const QString& queue)
{
    QProcess tool;
    tool.start(QStringLiteral("lpadmin"), {"-h", socketPath(), "-x", queue});
    tool.waitForFinished(int(std::chrono::milliseconds(kToolTimeout).count()));
}

// Lists the jobs of all users and queues, completed ones included. The list is empty when the
// server cannot be reached.
QList<CupsJob> jobs()
{
    QList<CupsJob> result;
    http_t* http = connectToServer();
    if (!http)
        return result;
    cups_job_t* list = nullptr;
    // A failed request gives -1, which skips the loop.
    const int count = cupsGetJobs2(http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        // The strings are copied here, because the job array is freed right after the loop.
        result.append({list[i].id, QString::fromUtf8(list[i].dest), QString::fromUtf8(list[i].title),
                       QString::fromUtf8(list[i].format), int(list[i].state)});
    }
    cupsFreeJobs(count, list);
    httpClose(http);
    return result;
}

// Take this before an action and hand it to jobsAfter() to see what the action printed. It is 0
// when there are no jobs, which makes jobsAfter() return them all.
int lastJobId()
{
    int last = 0;
    for (const CupsJob& job : jobs())
        last = std::max(last, job.id);
    return last;
}

// The given job itself is left out: of jobs 5, 7 and 8, jobsAfter(7) keeps 8.
QList<CupsJob> jobsAfter(int jobId)
{
    QList<CupsJob> later = jobs();
    later.removeIf([jobId](const CupsJob& job) { return job.id <= jobId; });
    return later;
}

// An unreachable server also counts as 0, because jobs() is empty then.
qsizetype unfinishedJobCount()
{
    const QList<CupsJob> all = jobs();
    return std::count_if(all.begin(), all.end(), [](const CupsJob& job) { return !job.finished(); });
}

// Changes the environment of the whole process, so it also affects socketPath() and the tools
// started meanwhile. Nested overrides must end in reverse order, as each restores the value it
// found.
ServerOverride::ServerOverride(const QByteArray& server) : m_saved(qgetenv("CUPS_SERVER"))
{
    qputenv("CUPS_SERVER", server);
    cupsSetServer(nullptr); // forget the server libcups has already looked up
}

ServerOverride::~ServerOverride()
{
    qputenv("CUPS_SERVER", m_saved);
    // Without this, libcups would go on using the override's server after the variable is back.
    cupsSetServer(nullptr);
}

} // namespace testServer

} // namespace kv3::test
