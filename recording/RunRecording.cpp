#include "RunRecording.h"

#include <QCoreApplication>

namespace kv3 {

namespace {
const char* const kNotKept = QT_TRANSLATE_NOOP("kv3::RunRecording", "记录未保存: ");
const char* const kRefused = QT_TRANSLATE_NOOP("kv3::RunRecording", "测试配置不可用: ");
} // namespace

RunRecording::RunRecording(const std::optional<RecordSetup>& setup, std::function<QString()> serial,
                           QObject* parent)
    : QObject(parent), m_setup(setup), m_serial(std::move(serial))
{
    if (!m_setup)
        return;
    const RecordSettings& settings = m_setup->settings;
    m_identity = {{}, settings.operatorName, settings.station, softwareVersion(), m_setup->mode, nullptr, {}};
    // The operator comes from a setting: a name a record cannot take costs the records,
    // never the tests.
    for (const QString& problem :
         {operatorProblem(settings.operatorName), stationProblem(settings.station)}) {
        if (!problem.isEmpty()) {
            setWarning(tr(kNotKept) + problem);
            return;
        }
    }
    m_writer = std::make_unique<RecordWriter>(settings.databasePath);
    // Both come queued from the writing thread, in the order they happened. The run
    // that lost a piece writes nothing more, so a piece written after a fault is a later
    // run's: the database takes records again.
    connect(m_writer.get(), &RecordWriter::fault, this,
            [this](const StoreError& error) { setWarning(tr(kNotKept) + error.message); });
    connect(m_writer.get(), &RecordWriter::written, this, [this] { setWarning({}); });

    if (settings.server.isEmpty())
        return;
    const StoreResult<LineAddress> server = parseLineAddress(settings.server);
    if (!server) {
        m_sendFault = server.error().message;
        return;
    }
    m_sender = std::make_unique<RunSender>(settings.databasePath, server.value(), RunSender::Options{});
    connect(m_sender.get(), &RunSender::fault, this,
            [this](const StoreError& error) { m_sendFault = error.message; });
    connect(m_sender.get(), &RunSender::sent, this, [this] { m_sendFault.clear(); });
    connect(m_sender.get(), &RunSender::backlogChanged, this, [this](qint64 runs, qint64 heldBack) {
        m_backlog = runs;
        emit backlogChanged(runs, m_sendFault, heldBack);
    });
}

RunRecording::~RunRecording() = default;

QString RunRecording::checkedSerial() const
{
    const QString serial = m_serial ? m_serial() : QString();
    if (const QString problem = runSerialProblem(serial, m_setup ? m_setup->settings : RecordSettings{});
        !problem.isEmpty())
        throw Kv3Error(problem);
    return serial;
}

void RunRecording::setProfile(const ProfileRead& profile)
{
    m_profileProblem.reset();
    m_identity.profile = {};
    if (const auto* problem = std::get_if<ProfileProblem>(&profile))
        m_profileProblem = *problem;
    else
        m_identity.profile = std::get<TestProfile>(profile);
}

void RunRecording::checkProfile() const
{
    if (m_profileProblem)
        throw Kv3Error(tr(kRefused) + m_profileProblem->shown());
}

std::unique_ptr<RunRecorder> RunRecording::begin(const QString& test)
{
    checkProfile();
    RunIdentity who = m_identity;
    who.serial = checkedSerial();
    if (!m_writer)
        return std::make_unique<RunRecorder>(m_noRecords, who, test);
    return std::make_unique<RunRecorder>(*m_writer, who, test);
}

void RunRecording::waitUntilWritten()
{
    if (m_writer)
        m_writer->waitUntilWritten();
    // The writer's signals, queued to this thread, are handled before this returns.
    QCoreApplication::sendPostedEvents(this);
}

void RunRecording::setWarning(const QString& warning)
{
    if (warning == m_warning)
        return;
    m_warning = warning;
    emit warningChanged(m_warning);
}

} // namespace kv3
