// SPDX-License-Identifier: GPL-3.0-or-later
// A test record: one run of a test on one unit, its steps and what each step measured.
// Plain values; the store, the exports and the window all read these.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace kv3 {

// How a run or a step ended. A run still under way (or cut short by a crash) has no
// outcome yet.
enum class Outcome
{
    Pass,
    Fail,
    Aborted,  // stopped by the operator
    NotReady, // the terminal or the printer was missing
    Error,    // an error ended it
};

// "pass", "fail", "aborted", "not-ready", "error": the names the database and the
// exports use.
QString outcomeName(Outcome outcome);
std::optional<Outcome> outcomeFromName(QStringView name);
// The name of a run's outcome, "unfinished" while it has none.
QString outcomeName(const std::optional<Outcome>& outcome);
inline const QString kUnfinished = QStringLiteral("unfinished");

enum class RunMode
{
    Production,
    Demo, // the simulated terminal
};

QString modeName(RunMode mode); // "production" or "demo"
std::optional<RunMode> modeFromName(QStringView name);

// What a test profile's limit made of a measurement. Unchecked where the profile in
// force has no limit for it, or no profile was in force.
enum class LimitVerdict
{
    Unchecked,
    Pass,
    Fail,
};

// "unchecked", "pass", "fail": the names the database and the exports use.
QString verdictName(LimitVerdict verdict);
std::optional<LimitVerdict> verdictFromName(QStringView name);

struct Measurement
{
    QString name;
    QString value;                // always as text
    std::optional<double> number; // where the value is a number
    QString unit;                 // "ms", or empty
    QString limit;                // the profile's limit as text; empty when unchecked
    LimitVerdict verdict = LimitVerdict::Unchecked;

    bool operator==(const Measurement&) const = default;
};

struct TestStep
{
    QString name; // the step's name in the catalog of tests (TestCatalog.h)
    QDateTime start;
    qint64 durationMs = 0;
    Outcome outcome = Outcome::Pass;
    QString reason; // why it did not pass; empty when it passed
    QList<Measurement> measurements;

    bool operator==(const TestStep&) const = default;
};

struct TestRun
{
    QUuid id;
    QString serial;
    QString operatorName;
    QString station;
    QString version; // of the software that ran it
    RunMode mode = RunMode::Production;
    QString test;    // the test's name in the catalog of tests (TestCatalog.h)
    QString profile; // the test profile in force; empty when none was
    QDateTime start;
    qint64 durationMs = 0;
    std::optional<Outcome> outcome; // none while unfinished
    QString reason;
    QList<TestStep> steps;

    bool finished() const { return outcome.has_value(); }
    bool operator==(const TestRun&) const = default;
};

// Now, as local time with its offset from UTC (the offset is kept with the record, so
// a run shows the station's own clock wherever it is read).
QDateTime nowWithOffset();
// "2026-12-15T09:30:00.123+08:00": always with the offset, "+00:00" for UTC.
QString isoWithOffset(const QDateTime& time);

} // namespace kv3
