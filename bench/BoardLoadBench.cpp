// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-board-bench KV3_BOARD: the line's board under a line's load, against the server
// that KV3_PG_TEST_DIR describes (scripts/bench starts a throw-away one).
//
// kv3-board runs as its own process, logged in as a viewer; 200 pages hold its live
// stream open (plain sockets reading Server-Sent Events, no browser); 20 stations, each
// its own role, record a run a second in a record file of their own and send it through
// the sender's batch (forwardBatch's steps: read from the file, insert, commit, mark
// sent), for KV3_BOARD_LOAD_SECONDS (default 60). Figures: the time from a run's commit
// (its acknowledgement to the station) to its tile on a page, the tiles that never came,
// the batches' own times, and the board's processor time and peak memory over the load.
#include "BenchSupport.h"
#include "LineServer.h"
#include "line/ServerBatch.h"
#include "line/ServerSchema.h"
#include "records/StoreOutbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUuid>
#include <csignal>
#include <fstream>
#include <mutex>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace {

using namespace std::chrono_literals;
using kv3::bench_line::fail;

constexpr int kStations = 20;
constexpr int kPages = 200;

// When each run's commit was acknowledged, by serial; written by the stations' threads.
struct Sending
{
    std::mutex lock;
    std::unordered_map<QString, bench::Clock::time_point> committed;
    std::vector<double> transactionMs; // read from the file, insert and commit
    std::vector<double> batchMs;       // and the mark in the file
};

// The board's own figures from the kernel: processor time (all threads) and peak memory.
double processorSeconds(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long peakKb(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// One page's live stream: each tile event's serial, as it arrives.
class Page : public QObject
{
public:
    Page(quint16 port, std::function<void(const QString& serial)> onTile, std::function<void()> onState)
        : m_onTile(std::move(onTile)), m_onState(std::move(onState))
    {
        connect(&m_socket, &QTcpSocket::connected, this, [this] {
            m_socket.write("GET /events HTTP/1.1\r\nHost: board\r\nAccept: text/event-stream\r\n\r\n");
        });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

private:
    void read()
    {
        m_buffer += m_socket.readAll();
        if (!m_headersDone) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            m_buffer.remove(0, end + 4);
            m_headersDone = true;
        }
        qsizetype end;
        while ((end = m_buffer.indexOf("\n\n")) >= 0) {
            const QByteArray event = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            if (event.contains("event: state"))
                m_onState();
            if (!event.startsWith("event: tile"))
                continue;
            const qsizetype data = event.indexOf("data: ");
            const QJsonObject tile = QJsonDocument::fromJson(event.mid(data + 6)).object();
            m_onTile(tile.value(QStringLiteral("serial")).toString());
        }
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    bool m_headersDone = false;
    std::function<void(const QString&)> m_onTile;
    std::function<void()> m_onState;
};

// A station sending a run a second, from start on, until the deadline.
void station(int index, const QString& uri, const QString& file, bench::Clock::time_point start,
             bench::Clock::time_point deadline, Sending& sending)
{
    auto store = kv3::RecordStore::open(file);
    if (!store)
        fail(store.error().message);
    auto server = kv3::bench_line::connect(uri);
    const QString name = QStringLiteral("load-%1").arg(index, 2, 10, QChar(u'0'));
    int n = 0;
    for (auto next = start; next < deadline; next += 1s, ++n) {
        std::this_thread::sleep_until(next);
        kv3::TestRun run = kv3::bench_line::autoRun(n);
        run.id = QUuid::createUuid();
        run.station = name;
        run.serial = QStringLiteral("%1-%2").arg(name).arg(n);
        if (auto fault = store.value()->writeRuns({run}))
            fail(fault->message);
        // The sender's batch (forwardBatch) in its steps, so that the commit's moment is
        // known: the transaction's end, before the mark in the station's file.
        const auto began = bench::Clock::now();
        const kv3::StoreResult<QList<kv3::TestRun>> runs = kv3::unsentRuns(*store.value(), 500, name);
        if (!runs || runs->size() != 1)
            fail(runs ? QStringLiteral("a batch of %1 runs").arg(runs->size()) : runs.error().message);
        if (auto fault = kv3::sendBatch(*server, kv3::serverBatch(runs.value())))
            fail(fault->message);
        const auto committed = bench::Clock::now();
        {
            const std::lock_guard guard(sending.lock);
            sending.committed.emplace(run.serial, committed);
        }
        if (auto fault = kv3::markSent(*store.value(), {run.id}))
            fail(fault->message);
        const std::lock_guard guard(sending.lock);
        sending.transactionMs.push_back(bench::ms(committed - began));
        sending.batchMs.push_back(bench::ms(bench::Clock::now() - began));
    }
}

int boardLoad(const QString& boardProgram)
{
    const int seconds = qEnvironmentVariableIntValue("KV3_BOARD_LOAD_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("KV3_BOARD_LOAD_SECONDS")
                            : 60;
    kv3::bench_line::Line line;
    auto admin = kv3::bench_line::connect(kv3::bench_line::adminUri(line.database));
    // Every station's role and the board's viewer, their passwords in one password file.
    QFile passwords(line.dir.filePath(QStringLiteral("pgpass-load")));
    passwords.open(QIODevice::WriteOnly);
    passwords.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QString where =
        QStringLiteral("%1:%2").arg(kv3::bench_line::env("KV3_PG_HOST"), kv3::bench_line::env("KV3_PG_PORT"));
    QStringList stationUris;
    for (int i = 0; i < kStations; ++i) {
        const QString name = QStringLiteral("load-%1").arg(i, 2, 10, QChar(u'0'));
        const QString password = QUuid::createUuid().toString(QUuid::Id128);
        if (auto fault = kv3::addStation(*admin, name, password))
            fail(fault->message);
        passwords.write(QStringLiteral("*:*:%1:%2:%3\n").arg(line.database, name, password).toUtf8());
        stationUris += QStringLiteral("postgresql://%1@%2/%3").arg(name, where, line.database);
    }
    const QString viewer =
        QStringLiteral("load_viewer_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString viewerPassword = QUuid::createUuid().toString(QUuid::Id128);
    if (auto fault = admin->exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE %3")
                                     .arg(viewer, viewerPassword, kv3::kViewersGroup),
                                 QStringLiteral("make the viewer on")))
        fail(fault->message);
    passwords.write(QStringLiteral("*:*:%1:%2:%3\n").arg(line.database, viewer, viewerPassword).toUtf8());
    passwords.close();
    qputenv("PGPASSFILE", QFile::encodeName(passwords.fileName()));
    const auto dropViewer = qScopeGuard([&] {
        admin.reset();
        kv3::bench_line::connect(kv3::bench_line::adminUri(QStringLiteral("postgres")))
            ->exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(line.database),
                   QStringLiteral("drop"));
        kv3::bench_line::connect(kv3::bench_line::adminUri(QStringLiteral("postgres")))
            ->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(viewer), QStringLiteral("drop"));
    });

    QProcess board;
    board.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A benchmark that fails ends at once (fail() exits): the board goes with it.
    board.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    board.start(boardProgram,
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--max-connections"),
                 QStringLiteral("1000"), QStringLiteral("--server"),
                 QStringLiteral("postgresql://%1@%2/%3").arg(viewer, where, line.database)});
    if (!board.waitForReadyRead(30000))
        fail(QStringLiteral("kv3-board did not start"));
    const auto served =
        QRegularExpression(QStringLiteral(":(\\d+)/")).match(QString::fromUtf8(board.readLine()));
    if (!served.hasMatch())
        fail(QStringLiteral("kv3-board printed no address"));
    const auto port = static_cast<quint16>(served.captured(1).toUInt());

    Sending sending;
    // Each tile as it came, matched with its commit once the stations are done: a page
    // may hear of a run before its station's thread has read the clock after the commit.
    std::vector<std::pair<QString, bench::Clock::time_point>> arrivals;
    arrivals.reserve(size_t(kStations) * kPages * (seconds + 1));
    int ready = 0;
    QEventLoop opening;
    std::vector<std::unique_ptr<Page>> pages;
    for (int i = 0; i < kPages; ++i) {
        pages.push_back(std::make_unique<Page>(
            port, [&](const QString& serial) { arrivals.emplace_back(serial, bench::Clock::now()); },
            [&] {
                if (++ready == kPages)
                    opening.quit();
            }));
    }
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &opening,
                     [&] { fail(QStringLiteral("%1 of %2 pages opened").arg(ready).arg(kPages)); });
    giveUp.start(30s);
    opening.exec();
    giveUp.stop();

    const double cpuBefore = processorSeconds(board.processId());
    const auto start = bench::Clock::now() + 200ms;
    const auto deadline = start + std::chrono::seconds(seconds);
    // Until every station is done, then a second more for the last tiles.
    QEventLoop load;
    int done = 0;
    std::vector<std::thread> stations;
    for (int i = 0; i < kStations; ++i) {
        stations.emplace_back([&, i] {
            // Spread over the second, as stations that started apart would be.
            station(i, stationUris[i], line.dir.filePath(QStringLiteral("station-%1.sqlite").arg(i)),
                    start + i * 1000ms / kStations, deadline, sending);
            QMetaObject::invokeMethod(&load, [&] {
                if (++done == kStations)
                    QTimer::singleShot(1s, &load, &QEventLoop::quit);
            });
        });
    }
    load.exec();
    for (auto& thread : stations)
        thread.join();
    const double cpu = processorSeconds(board.processId()) - cpuBefore;
    const long peak = peakKb(board.processId());
    pages.clear();
    board.terminate();
    board.waitForFinished(10000);

    const size_t runs = sending.committed.size();
    std::vector<double> tileMs;
    for (const auto& [serial, arrived] : arrivals) {
        if (const auto found = sending.committed.find(serial); found != sending.committed.end())
            tileMs.push_back(bench::ms(arrived - found->second));
    }
    const size_t tiles = tileMs.size();
    bench::printSummary("board-load: a run's commit to its tile on a page (200 pages, 20 stations x 1 run/s)",
                        bench::summarize(tileMs), "ms");
    bench::printRow("board-load: tiles that never reached a page", double(runs * kPages - tiles), "tiles",
                    runs * kPages);
    bench::printRow("board-load: a station's batch to its commit (read, insert, commit), median",
                    bench::summarize(sending.transactionMs).median, "ms", sending.transactionMs.size());
    bench::printRow("board-load: a station's whole batch (and marked sent), median",
                    bench::summarize(sending.batchMs).median, "ms", sending.batchMs.size());
    bench::printRow("board-load: board's processor time", 100.0 * cpu / seconds, "% of a core",
                    size_t(seconds));
    bench::printRow("board-load: board's peak memory (VmHWM)", peak / 1024.0, "MB", 1);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: kv3-board-bench KV3_BOARD\n");
        return 2;
    }
    return boardLoad(QString::fromLocal8Bit(argv[1]));
}
