// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunRules.h"

#include <QtGlobal>
#include <algorithm>
#include <bit>

namespace kv3::spc {

namespace {

constexpr int kOneSideRun = 9;
constexpr int kTrendRun = 6;

// Adds a firing of a rule over [first, last], growing the rule's latest signal where
// the two overlap on the same side.
void fire(QList<Signal>& found, QList<qsizetype>& latest, RunRule rule, int direction, qsizetype first,
          qsizetype last)
{
    const int slot = int(std::countr_zero(unsigned(rule)));
    if (latest[slot] >= 0) {
        Signal& previous = found[latest[slot]];
        if (previous.direction == direction && first <= previous.last) {
            previous.last = last;
            return;
        }
    }
    latest[slot] = found.size();
    found.append({rule, direction, first, last});
}

int side(double value, double centre)
{
    return value > centre ? 1 : value < centre ? -1 : 0;
}

} // namespace

const QList<RunRule>& allRunRules()
{
    static const QList<RunRule> rules{RunRule::BeyondLimits, RunRule::NineOnOneSide, RunRule::SixTrending,
                                      RunRule::TwoOfThreeBeyondTwoSigma};
    return rules;
}

QString ruleName(RunRule rule)
{
    switch (rule) {
    case RunRule::BeyondLimits:
        return QStringLiteral("beyond-limits");
    case RunRule::NineOnOneSide:
        return QStringLiteral("nine-on-one-side");
    case RunRule::SixTrending:
        return QStringLiteral("six-trending");
    case RunRule::TwoOfThreeBeyondTwoSigma:
        return QStringLiteral("two-of-three-beyond-2-sigma");
    }
    return {};
}

std::optional<RunRule> ruleFromName(QStringView name)
{
    for (RunRule rule : allRunRules()) {
        if (ruleName(rule) == name)
            return rule;
    }
    return std::nullopt;
}

const char* ruleShownName(RunRule rule)
{
    switch (rule) {
    case RunRule::BeyondLimits:
        return QT_TRANSLATE_NOOP("kv3::spc::RunRule", "A point beyond the control limits");
    case RunRule::NineOnOneSide:
        return QT_TRANSLATE_NOOP("kv3::spc::RunRule", "Nine in a row on one side of the centre");
    case RunRule::SixTrending:
        return QT_TRANSLATE_NOOP("kv3::spc::RunRule", "Six in a row rising or falling");
    case RunRule::TwoOfThreeBeyondTwoSigma:
        return QT_TRANSLATE_NOOP("kv3::spc::RunRule", "Two of three beyond two sigma on one side");
    }
    return "";
}

RuleSet RuleSet::all()
{
    RuleSet set;
    for (RunRule rule : allRunRules())
        set = set.with(rule);
    return set;
}

QStringList RuleSet::names() const
{
    QStringList names;
    for (RunRule rule : allRunRules()) {
        if (has(rule))
            names.append(ruleName(rule));
    }
    return names;
}

QList<Signal> findSignals(const QList<double>& values, const ChartLimits& limits, RuleSet rules)
{
    QList<Signal> found;
    QList<qsizetype> latest(int(allRunRules().size()), -1);
    const double upper = limits.upper();
    const double lower = limits.lower();
    const double twoSigmaAbove = limits.centre + 2 * limits.sigma();
    const double twoSigmaBelow = limits.centre - 2 * limits.sigma();
    int sideRun = 0; // points in a row on the side of sideOf (0: on the centre)
    int sideOf = 0;
    int trendRun = 1; // points in a row rising or falling in trendOf
    int trendOf = 0;
    auto beyondTwoSigma = [&](qsizetype i, int direction) {
        return direction > 0 ? values[i] > twoSigmaAbove : values[i] < twoSigmaBelow;
    };
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double x = values[i];
        if (rules.has(RunRule::BeyondLimits) && (x > upper || x < lower))
            fire(found, latest, RunRule::BeyondLimits, x > upper ? 1 : -1, i, i);

        const int s = side(x, limits.centre);
        sideRun = (s != 0 && s == sideOf) ? sideRun + 1 : (s != 0 ? 1 : 0);
        sideOf = s;
        if (rules.has(RunRule::NineOnOneSide) && sideRun >= kOneSideRun)
            fire(found, latest, RunRule::NineOnOneSide, s, i - kOneSideRun + 1, i);

        if (i > 0) {
            const int step = side(x, values[i - 1]);
            trendRun = (step != 0 && step == trendOf) ? trendRun + 1 : (step != 0 ? 2 : 1);
            trendOf = step;
        }
        if (rules.has(RunRule::SixTrending) && trendRun >= kTrendRun)
            fire(found, latest, RunRule::SixTrending, trendOf, i - kTrendRun + 1, i);

        // Fires at the point that completes two of three, which is itself beyond.
        if (rules.has(RunRule::TwoOfThreeBeyondTwoSigma) && i >= 2) {
            for (int direction : {1, -1}) {
                if (!beyondTwoSigma(i, direction))
                    continue;
                qsizetype first = -1;
                for (qsizetype j = i - 2; j < i && first < 0; ++j) {
                    if (beyondTwoSigma(j, direction))
                        first = j;
                }
                if (first >= 0)
                    fire(found, latest, RunRule::TwoOfThreeBeyondTwoSigma, direction, first, i);
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Signal& a, const Signal& b) { return a.last < b.last; });
    return found;
}

} // namespace kv3::spc
