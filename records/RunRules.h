// SPDX-License-Identifier: GPL-3.0-or-later
// The run rules an individuals chart is read by, each named and switchable, and the
// signals they find in a series: which rule, on which side, and the points (indexes into
// the series) it rests on, so that the caller names their runs.
// Errors: none; a series too short for a rule gives it no signal.
#pragma once

#include "IndividualsChart.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kv3::spc {

enum class RunRule : unsigned
{
    BeyondLimits = 1,             // a point beyond the control limits
    NineOnOneSide = 2,            // nine in a row on one side of the centre
    SixTrending = 4,              // six in a row steadily rising or falling
    TwoOfThreeBeyondTwoSigma = 8, // two of three beyond two sigma, on one side
};

// The rules, in the order above.
const QList<RunRule>& allRunRules();
// "beyond-limits", "nine-on-one-side", "six-trending", "two-of-three-beyond-2-sigma":
// the names the command line, the JSON and the station's settings use.
QString ruleName(RunRule rule);
std::optional<RunRule> ruleFromName(QStringView name);
// The rule's shown name in English, translated in the "kv3::spc::RunRule" context.
const char* ruleShownName(RunRule rule);

// Which rules are on.
class RuleSet
{
public:
    constexpr RuleSet() = default;
    static RuleSet all();
    bool has(RunRule rule) const { return (m_bits & unsigned(rule)) != 0; }
    RuleSet with(RunRule rule) const { return RuleSet(m_bits | unsigned(rule)); }
    RuleSet without(RunRule rule) const { return RuleSet(m_bits & ~unsigned(rule)); }
    QStringList names() const;
    bool operator==(const RuleSet&) const = default;

private:
    constexpr explicit RuleSet(unsigned bits) : m_bits(bits) {}
    unsigned m_bits = 0;
};

struct Signal
{
    RunRule rule = RunRule::BeyondLimits;
    int direction = 0;   // +1: above the centre (or rising), -1: below (falling)
    qsizetype first = 0; // the first and last point it rests on, inclusive
    qsizetype last = 0;

    bool operator==(const Signal&) const = default;
};

// The signals of the rules that are on, in the order of their last point. A
// pattern that goes on is one signal that grows: nine in a row followed by
// a tenth on the same side is one signal over ten points.
QList<Signal> findSignals(const QList<double>& values, const ChartLimits& limits, RuleSet rules);

} // namespace kv3::spc
