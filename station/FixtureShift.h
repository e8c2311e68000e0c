// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-test --fixtures FILE TEST: every fixture of the station tested at once, one
// runner (this same program) per fixture, each in a folder of its own named after the
// fixture (its automatic test log is its own), with the fixture's terminal, printer,
// serial and profile; the shift reports one status line per fixture and a summary
// (with --json: each runner's runs as they come, each with its "fixture", then each
// fixture's status and the shift's summary), and ends with the worst exit status of them.
#pragma once

#include "FixturesFile.h"
#include "ResultOutput.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <vector>

class QProcess;

namespace station {

struct Options;

// Set in each fixture's runner's environment: the shift sends the station's heartbeat
// for all of them (the station is testing while the shift runs), the runners none.
inline constexpr char kShiftRunnerVariable[] = "KV3_SHIFT_RUNNER";

// What each fixture's runner is given besides its fixture's own options: the shift's
// arguments after the program, without --fixtures and its file, the database and the
// picture file as absolute paths (each runner starts in its fixture's folder).
QStringList fixtureRunnerArguments(const QStringList& arguments, const Options& options);
// A fixture's whole runner arguments: --json, its terminal, printer, serial and profile,
// then the shift's.
QStringList fixtureArguments(const Fixture& fixture, const QStringList& runnerArguments);

class FixtureShift : public QObject
{
    Q_OBJECT
public:
    // program: the runner each fixture starts (this program).
    FixtureShift(QList<Fixture> fixtures, QString program, QStringList runnerArguments, bool json,
                 ResultOutput& out, std::FILE* err);
    ~FixtureShift() override;

    // Starts every fixture's runner, waits until all have ended, reports them and
    // returns the shift's exit status: the worst of the fixtures' (0, 1, 2, 128 + N),
    // 128 + N after signal N to the shift itself, 2 when the results cannot be written.
    int run();
    // A signal to the shift, by its exit status: passed on to every runner still running,
    // which ends its wait and reports the runs so far.
    void interrupt(int exitStatus);

private:
    struct Running;
    void readRuns(Running& fixture, bool toTheEnd);
    void ended(Running& fixture);
    void report();

    std::vector<std::unique_ptr<Running>> m_fixtures;
    QString m_program;
    QStringList m_runnerArguments;
    bool m_json;
    ResultOutput& m_out;
    std::FILE* m_err;
    int m_running = 0;
    int m_interrupt = 0; // the exit status of the signal that ended the shift
};

} // namespace station
