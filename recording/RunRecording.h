// SPDX-License-Identifier: GPL-3.0-or-later
// The window's test records: each test button's run, with the serial in the serial
// field and the station and operator of the settings, handed to the record writer,
// whose own thread commits it, so the event loop never waits on a disk sync. A database
// that cannot be opened or written never stops a test: it raises a warning (see
// warningChanged) and the tests go on unrecorded.
#pragma once

#include "RecordedTest.h"
#include "RunRecorder.h"
#include "StationRecording.h"
#include "base/Kv3Error.h"
#include "line/RunSender.h"
#include "records/RecordSettings.h"
#include "records/RecordWriter.h"
#include "records/TestProfile.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace kv3 {

// Where and as whom the window records.
struct RecordSetup
{
    RecordSettings settings; // station, operator, database, serial pattern
    RunMode mode = RunMode::Production;
};

class RunRecording : public QObject
{
    Q_OBJECT
public:
    // Without a setup nothing is recorded. serial gives the serial field's text.
    RunRecording(const std::optional<RecordSetup>& setup, std::function<QString()> serial,
                 QObject* parent = nullptr);
    ~RunRecording() override;

    // The serial as it is now; throws Kv3Error with what is wrong with it (a control
    // character, too long, not matching the serial pattern), before any test runs.
    QString checkedSerial() const;

    // The terminal whose port path and serial number each terminal step keeps.
    void setTerminal(const Terminal* terminal) { m_recording.setTerminal(terminal); }

    // The test profile the settings chose, or why it was refused: then every test is
    // refused with that message (see checkProfile), before it sends anything.
    void setProfile(const ProfileRead& profile);
    // The profile in force (no name: none).
    const TestProfile& profile() const { return m_recording.identity().profile; }
    // Throws Kv3Error, in the window's language, when the profile chosen was refused.
    void checkProfile() const;

    // Begins a run of test with the checked serial (see checkedSerial), once the profile
    // is checked (see checkProfile).
    std::unique_ptr<RunRecorder> begin(const QString& test);

    // Runs test() as a recorded run of the test its result belongs to (RecordedTest.h):
    // the run ends as its step says, or on the Kv3Error that ends test(), which goes on
    // to the caller. Returns test()'s result with its recorded step (Recorded).
    template <class Test> auto record(Test test)
    {
        using Result = std::decay_t<decltype(test())>;
        const std::unique_ptr<RunRecorder> run = begin(testOf<Result>());
        return recordTest(*run, std::move(test));
    }

    // Why records are not being kept, for the operator; empty while they are.
    const QString& warning() const { return m_warning; }
    // The finished runs not yet on the line's server; -1 when no server is set. Why the
    // last attempt to send failed comes with backlogChanged.
    qint64 backlog() const { return m_backlog; }
    // Waits until everything handed over so far is written (for tests and benchmarks).
    void waitUntilWritten();

signals:
    void warningChanged(const QString& warning);
    void backlogChanged(qint64 runs, const QString& fault, qint64 heldBack);

private:
    void setWarning(const QString& warning);

    std::optional<RecordSetup> m_setup;
    std::function<QString()> m_serial;
    StationRecording m_recording;
    std::unique_ptr<RunSender> m_sender; // with a server set: sends the finished runs
    qint64 m_backlog = -1;
    QString m_sendFault;
    QString m_warning;
};

} // namespace kv3
