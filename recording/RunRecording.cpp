// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunRecording.h"

#include <QCoreApplication>

namespace kv3 {

namespace {
const char* const kNotKept = QT_TRANSLATE_NOOP("kv3::RunRecording", "记录未保存: ");
const char* const kRefused = QT_TRANSLATE_NOOP("kv3::RunRecording", "测试配置不可用: ");
} // namespace

RunRecording::RunRecording(const std::optional<RecordSetup>& setup, std::function<QString()> serial,
                           QObject* parent)
    : QObject(parent), m_setup(setup), m_serial(std::move(serial)),
      m_recording(setup ? setup->settings : RecordSettings{}, setup ? setup->mode : RunMode::Production,
                  setup.has_value())
{
    if (!m_setup)
        return;
    // The operator comes from a setting: a name a record cannot take costs the records,
    // never the tests.
    if (!m_recording.identityProblem().isEmpty()) {
        setWarning(tr(kNotKept) + m_recording.identityProblem());
        return;
    }
    m_recording.open();
    RecordWriter* writer = m_recording.writer();
    // Both come queued from the writing thread, in the order they happened. The run
    // that lost a piece writes nothing more, so a piece written after a fault is a later
    // run's: the database takes records again.
    connect(writer, &RecordWriter::fault, this,
            [this](const StoreError& error) { setWarning(tr(kNotKept) + error.message); });
    connect(writer, &RecordWriter::written, this, [this] { setWarning({}); });

    const RecordSettings& settings = m_setup->settings;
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
    m_recording.setProfile(profile);
}

void RunRecording::checkProfile() const
{
    if (const std::optional<ProfileProblem>& problem = m_recording.profileProblem())
        throw Kv3Error(tr(kRefused) + problem->shown());
}

std::unique_ptr<RunRecorder> RunRecording::begin(const QString& test)
{
    checkProfile();
    RunIdentity who = m_recording.identity();
    who.serial = checkedSerial();
    return std::make_unique<RunRecorder>(m_recording.sink(), who, test);
}

void RunRecording::waitUntilWritten()
{
    if (RecordWriter* writer = m_recording.writer())
        writer->waitUntilWritten();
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
