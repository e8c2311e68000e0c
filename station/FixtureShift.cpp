// SPDX-License-Identifier: GPL-3.0-or-later
#include "FixtureShift.h"

#include "FixtureProcess.h"
#include "StationOptions.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>

namespace station {

struct FixtureShift::Running
{
    Fixture fixture;
    QProcess process;
    QByteArray pending; // the part of a line not ended yet
    int passed = 0;
    int failed = 0;
    QJsonObject summary; // the runner's own, when it printed one
    QString reason;      // the last failed run's, or why the runner did not run
    int exitStatus = 2;
    bool done = false;
};

QStringList fixtureRunnerArguments(const QStringList& arguments, const Options& options)
{
    const QString fixturesIs = QStringLiteral("--fixtures="), dbIs = QStringLiteral("--db=");
    QStringList runner;
    qsizetype i = 1;
    for (; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--fixtures")) {
            ++i;
        } else if (arg.startsWith(fixturesIs)) {
        } else if (arg == QLatin1String("--db") && i + 1 < arguments.size()) {
            runner += {arg, QFileInfo(arguments[++i]).absoluteFilePath()};
        } else if (arg.startsWith(dbIs)) {
            runner += dbIs + QFileInfo(arg.mid(dbIs.size())).absoluteFilePath();
        } else if (arg == QLatin1String("--")) {
            break;
        } else {
            runner += arg;
        }
    }
    runner += arguments.mid(i); // "--" and the words after it, as they are
    // The picture file is the last word of "picture FILE".
    if (options.test == TestKind::Picture && !runner.isEmpty() && runner.last() == options.picture)
        runner.last() = QFileInfo(options.picture).absoluteFilePath();
    return runner;
}

QStringList fixtureArguments(const Fixture& fixture, const QStringList& runnerArguments)
{
    QStringList arguments{QStringLiteral("--json"), QStringLiteral("--terminal"), fixture.terminal};
    if (fixture.printer)
        arguments += {QStringLiteral("--printer"), *fixture.printer};
    if (fixture.serial)
        arguments += {QStringLiteral("--serial"), *fixture.serial};
    if (fixture.profile)
        arguments += {QStringLiteral("--profile"), *fixture.profile};
    return arguments + runnerArguments;
}

FixtureShift::FixtureShift(QList<Fixture> fixtures, QString program, QStringList runnerArguments, bool json,
                           ResultOutput& out, std::FILE* err)
    : m_program(std::move(program)), m_runnerArguments(std::move(runnerArguments)), m_json(json), m_out(out),
      m_err(err)
{
    for (Fixture& fixture : fixtures) {
        auto running = std::make_unique<Running>();
        running->fixture = std::move(fixture);
        m_fixtures.push_back(std::move(running));
    }
}

FixtureShift::~FixtureShift() = default;

int FixtureShift::run()
{
    QEventLoop loop;
    for (const auto& owned : m_fixtures) {
        Running& fixture = *owned;
        const QString folder = QDir::current().absoluteFilePath(fixture.fixture.name);
        if (!QDir().mkpath(folder)) {
            fixture.reason = QStringLiteral("cannot make its folder %1").arg(folder);
            fixture.done = true;
            continue;
        }
        QProcess& process = fixture.process;
        process.setProgram(m_program);
        process.setArguments(fixtureArguments(fixture.fixture, m_runnerArguments));
        process.setWorkingDirectory(folder);
        process.setStandardInputFile(QProcess::nullDevice());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1StringView(kShiftRunnerVariable), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        // The prompts and the runner's own messages, kept with the fixture's log.
        process.setStandardErrorFile(QDir(folder).filePath(QStringLiteral("run.log")), QIODevice::Append);
        prepareFixtureProcess(process);
        // Which process is which fixture's, for whoever watches the station.
        connect(&process, &QProcess::started, this, [this, &fixture, folder] {
            std::fputs(QStringLiteral("kv3-test: %1: runner started (process %2), its messages in %3\n")
                           .arg(fixture.fixture.name)
                           .arg(fixture.process.processId())
                           .arg(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("run.log"))))
                           .toUtf8(),
                       m_err);
            std::fflush(m_err);
        });
        connect(&process, &QProcess::readyReadStandardOutput, this,
                [this, &fixture] { readRuns(fixture, false); });
        connect(&process, &QProcess::finished, this,
                [this, &fixture, &loop](int code, QProcess::ExitStatus how) {
                    readRuns(fixture, true);
                    fixture.exitStatus = how == QProcess::NormalExit ? code : 2;
                    if (how != QProcess::NormalExit)
                        fixture.reason = QStringLiteral("its runner ended abnormally");
                    ended(fixture);
                    if (m_running == 0)
                        loop.quit();
                });
        connect(&process, &QProcess::errorOccurred, this,
                [this, &fixture, &loop](QProcess::ProcessError error) {
                    if (error != QProcess::FailedToStart)
                        return;
                    fixture.reason =
                        QStringLiteral("cannot start %1: %2").arg(m_program, fixture.process.errorString());
                    fixture.exitStatus = 2;
                    ended(fixture);
                    if (m_running == 0)
                        loop.quit();
                });
        ++m_running;
        process.start();
    }
    if (m_running > 0)
        loop.exec();
    report();
    if (m_out.failed()) {
        std::fputs(QStringLiteral("kv3-test: cannot write the results: %1\n").arg(m_out.reason()).toUtf8(),
                   m_err);
        return 2;
    }
    if (m_interrupt)
        return m_interrupt;
    int worst = 0;
    for (const auto& fixture : m_fixtures)
        worst = std::max(worst, fixture->exitStatus);
    return worst;
}

void FixtureShift::interrupt(int exitStatus)
{
    if (m_interrupt)
        return;
    m_interrupt = exitStatus;
    for (const auto& fixture : m_fixtures) {
        if (!fixture->done)
            passInterruptOn(fixture->process, exitStatus);
    }
}

void FixtureShift::readRuns(Running& fixture, bool toTheEnd)
{
    fixture.pending += fixture.process.readAllStandardOutput();
    // At the runner's end a last line without its newline is a line too.
    if (toTheEnd && !fixture.pending.isEmpty() && !fixture.pending.endsWith('\n'))
        fixture.pending += '\n';
    qsizetype eol;
    while ((eol = fixture.pending.indexOf('\n')) >= 0) {
        const QByteArray line = fixture.pending.left(eol);
        fixture.pending.remove(0, eol + 1);
        QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.isEmpty())
            continue;
        if (object.contains(QLatin1String("summary"))) {
            fixture.summary = object.value(QLatin1String("summary")).toObject();
            continue;
        }
        if (object.value(QLatin1String("passed")).toBool()) {
            ++fixture.passed;
        } else {
            ++fixture.failed;
            const QString error = object.value(QLatin1String("error")).toString();
            fixture.reason = error.isEmpty() ? object.value(QLatin1String("reason")).toString() : error;
        }
        if (m_json) {
            object.insert(QStringLiteral("fixture"), fixture.fixture.name);
            m_out.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
        }
    }
}

void FixtureShift::ended(Running& fixture)
{
    if (fixture.done)
        return;
    fixture.done = true;
    --m_running;
}

void FixtureShift::report()
{
    int passed = 0, failed = 0, fixturesPassed = 0;
    for (const auto& owned : m_fixtures) {
        const Running& fixture = *owned;
        passed += fixture.passed;
        failed += fixture.failed;
        fixturesPassed += fixture.exitStatus == 0;
        const QString reason = fixture.exitStatus == 0 ? QString() : fixture.reason;
        if (m_json) {
            QJsonObject status{{QStringLiteral("fixture"), fixture.fixture.name},
                               {QStringLiteral("exit_status"), fixture.exitStatus}};
            if (!fixture.summary.isEmpty())
                status.insert(QStringLiteral("summary"), fixture.summary);
            if (!reason.isEmpty())
                status.insert(QStringLiteral("reason"), reason);
            m_out.write(QJsonDocument(status).toJson(QJsonDocument::Compact) + '\n');
        } else {
            m_out.write(QStringLiteral("%1: %2 passed, %3 failed, exit status %4%5\n")
                            .arg(fixture.fixture.name)
                            .arg(fixture.passed)
                            .arg(fixture.failed)
                            .arg(fixture.exitStatus)
                            .arg(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        }
    }
    const int fixtures = int(m_fixtures.size());
    if (m_json) {
        const QJsonObject summary{{QStringLiteral("fixtures"), fixtures},
                                  {QStringLiteral("fixtures_passed"), fixturesPassed},
                                  {QStringLiteral("fixtures_failed"), fixtures - fixturesPassed},
                                  {QStringLiteral("passed"), passed},
                                  {QStringLiteral("failed"), failed},
                                  {QStringLiteral("interrupted"), m_interrupt != 0}};
        m_out.write(
            QJsonDocument(QJsonObject{{QStringLiteral("summary"), summary}}).toJson(QJsonDocument::Compact) +
            '\n');
    } else {
        m_out.write(QStringLiteral("%1 fixtures: %2 passed, %3 failed\n")
                        .arg(fixtures)
                        .arg(fixturesPassed)
                        .arg(fixtures - fixturesPassed));
    }
}

} // namespace station
