// SPDX-License-Identifier: GPL-3.0-or-later
// The control charts' figures against published worked examples, and each run rule on a
// series built to fire it and one built to stay quiet.
#include "records/IndividualsChart.h"
#include "records/ProportionChart.h"
#include "records/RunRules.h"

#include <gtest/gtest.h>

using namespace kv3::spc;

namespace {

// NIST/SEMATECH e-Handbook of Statistical Methods, 6.3.2.2 (individuals control
// charts): the flow rates of the first ten batches of a new process. The handbook gives
// x̄ = 50.81, MR̄ = 1.8778, limits 55.8041 and 45.8159 (it uses 3/1.128 = 2.6596 where we
// use the rounded 2.66, so they agree to 1e-3) and the moving range's 3.267 MR̄.
const QList<double> kNistFlowRates{49.6, 47.6, 49.9, 51.3, 47.8, 51.2, 52.6, 52.4, 53.6, 52.1};

// D. C. Montgomery, Introduction to Statistical Quality Control, Example 6.5 (individuals
// and moving-range chart): the weekly cost of processing mortgage loans, 20 weeks.
// The book gives x̄ = 300.5, MR̄ = 7.79, UCL 321.22, LCL 279.78, the range's UCL 25.45.
const QList<double> kMontgomeryMortgage{310, 288, 297, 298, 307, 303, 294, 297, 308, 306,
                                        294, 299, 297, 299, 314, 295, 293, 306, 301, 304};

TEST(IndividualsChart, LimitsMatchTheWorkedExamples)
{
    struct Case
    {
        const char* source;
        QList<double> values;
        double centre, averageMovingRange, upper, lower, rangeUpper, tolerance;
    };
    const Case cases[] = {
        {"NIST 6.3.2.2", kNistFlowRates, 50.81, 1.8778, 55.8041, 45.8159, 6.1347, 1e-3},
        {"Montgomery 6.5", kMontgomeryMortgage, 300.5, 7.79, 321.22, 279.78, 25.45, 6e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto limits = individualsLimits(c.values);
        ASSERT_TRUE(limits);
        EXPECT_EQ(limits->runs, c.values.size());
        EXPECT_NEAR(limits->centre, c.centre, 1e-9);
        EXPECT_NEAR(limits->averageMovingRange, c.averageMovingRange, c.tolerance);
        EXPECT_NEAR(limits->upper(), c.upper, c.tolerance);
        EXPECT_NEAR(limits->lower(), c.lower, c.tolerance);
        EXPECT_NEAR(limits->movingRangeUpper(), c.rangeUpper, c.tolerance);
    }
}

TEST(IndividualsChart, NeedsTwoValuesForAMovingRange)
{
    EXPECT_FALSE(individualsLimits({}));
    EXPECT_FALSE(individualsLimits({5.0}));
    EXPECT_EQ(movingRanges({3.0, 5.0, 4.0}), (QList<double>{2.0, 1.0}));
}

TEST(Capability, CpkAgainstAnUpperLimit)
{
    // NIST/SEMATECH e-Handbook 6.1.6 (process capability): USL 20, mean 16, sigma 2
    // gives Cpu = (20 - 16) / (3 * 2) = 0.6667.
    EXPECT_NEAR(cpkUpper(16, 2, 20), 0.6667, 1e-4);

    // Thirty runs alternating 10 and 12: centre 11, MR̄ 2, sigma 2 * 2.66 / 3.
    QList<double> values;
    for (int i = 0; i < kMinimumCapabilityRuns; ++i)
        values.append(i % 2 == 0 ? 10 : 12);
    const auto limits = individualsLimits(values);
    ASSERT_TRUE(limits);
    const Capability enough = upperCapability(*limits, 20);
    ASSERT_TRUE(enough.cpk);
    EXPECT_NEAR(*enough.cpk, (20 - 11) / (2 * 2.66), 1e-12);
    EXPECT_EQ(enough.runs, kMinimumCapabilityRuns);
    // A reading already past its limit has a negative Cpk, not none.
    EXPECT_LT(*upperCapability(*limits, 8).cpk, 0);

    values.removeLast();
    const Capability tooFew = upperCapability(*individualsLimits(values), 20);
    EXPECT_FALSE(tooFew.cpk);
    EXPECT_EQ(tooFew.runs, kMinimumCapabilityRuns - 1);

    // No spread at all: no Cpk rather than an infinity.
    EXPECT_FALSE(upperCapability(*individualsLimits(QList<double>(40, 7.0)), 20).cpk);
}

TEST(ProportionChart, MatchesTheWorkedExamples)
{
    // D. C. Montgomery, Introduction to Statistical Quality Control, 6th edition (Wiley,
    // 2009), Example 7.1 (the NIST/SEMATECH e-Handbook 6.3.3.2 has the same counts): 30
    // samples of 50, p̄ = 0.2313, UCL 0.4102, LCL 0.0524; samples 15 and 23 are beyond.
    const int wafers[] = {12, 15, 8, 10, 4,  7,  16, 9,  14, 10, 5,  6, 17, 12, 22,
                          8,  10, 5, 13, 11, 20, 18, 24, 15, 9,  12, 7, 13, 9,  6};
    QList<PeriodCount> equal;
    for (int failed : wafers)
        equal.append({50, failed});
    const ProportionChart fixed = proportionChart(equal);
    EXPECT_NEAR(fixed.centre, 0.2313, 5e-5);
    EXPECT_NEAR(fixed.points[0].upper, 0.4102, 5e-5);
    EXPECT_NEAR(fixed.points[0].lower, 0.0524, 5e-5);
    QList<int> beyond;
    for (int i = 0; i < fixed.points.size(); ++i) {
        if (fixed.points[i].beyondLimits())
            beyond.append(i + 1);
    }
    EXPECT_EQ(beyond, (QList<int>{15, 23}));

    // The same book, section 7.2.2, Table 7.4: 25 days of purchase orders of varying count,
    // p̄ = 234 / 2450 = 0.096; n = 100 gives 0.184 and 0.008, n = 80 gives 0.194 and a
    // lower limit below zero, shown as 0 (the book rounds p̄ to 0.096 before the
    // limits, hence the tolerance of 1e-3).
    const int sizes[] = {100, 80,  80, 100, 110, 110, 100, 100, 90,  90,  110, 120, 120,
                         120, 110, 80, 80,  80,  90,  100, 100, 100, 100, 90,  90};
    const int failed[] = {12, 8, 6, 9,  10, 12, 11, 16, 10, 6,  20, 15, 9,
                          8,  6, 8, 10, 7,  5,  8,  5,  8,  10, 6,  9};
    QList<PeriodCount> varying;
    for (int i = 0; i < 25; ++i)
        varying.append({sizes[i], failed[i]});
    const ProportionChart chart = proportionChart(varying);
    EXPECT_NEAR(chart.centre, 0.096, 5e-4);
    EXPECT_NEAR(chart.points[0].upper, 0.184, 5e-4);
    EXPECT_NEAR(chart.points[0].lower, 0.008, 1e-3);
    EXPECT_NEAR(chart.points[1].upper, 0.194, 5e-4);
    EXPECT_EQ(chart.points[1].lower, 0.0);
    EXPECT_NEAR(chart.points[1].proportion, 0.1, 1e-12);
}

TEST(ProportionChart, APeriodWithoutRunsHasNoLimits)
{
    const ProportionChart chart = proportionChart({{0, 0}, {10, 10}});
    EXPECT_EQ(chart.centre, 1.0);
    EXPECT_FALSE(chart.points[0].beyondLimits());
    EXPECT_EQ(chart.points[1].upper, 1.0);
}

// Limits centred on 10 with MR̄ 3 / 2.66: control limits at 7 and 13, sigma 1.
ChartLimits unitLimits()
{
    return {10.0, 3.0 / kE2, 100};
}

struct RuleCase
{
    const char* name;
    RunRule rule;
    QList<double> values;
    QList<Signal> expected;
};

TEST(RunRules, EachRuleFiresOnItsPatternAndStaysQuietOtherwise)
{
    using R = RunRule;
    const RuleCase cases[] = {
        {"beyond, above and below",
         R::BeyondLimits,
         {10, 13.5, 10, 6.5},
         {{R::BeyondLimits, 1, 1, 1}, {R::BeyondLimits, -1, 3, 3}}},
        {"on the limit is within", R::BeyondLimits, {10, 13, 7, 10}, {}},
        {"nine above",
         R::NineOnOneSide,
         {9, 11, 11, 11, 11, 11, 11, 11, 11, 11},
         {{R::NineOnOneSide, 1, 1, 9}}},
        {"ten below grow one signal",
         R::NineOnOneSide,
         QList<double>(10, 9.5),
         {{R::NineOnOneSide, -1, 0, 9}}},
        {"eight above, one on the centre, eight above",
         R::NineOnOneSide,
         {11, 11, 11, 11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 11, 11, 11, 11},
         {}},
        {"six rising", R::SixTrending, {9, 9.1, 9.2, 9.3, 9.4, 9.5}, {{R::SixTrending, 1, 0, 5}}},
        {"six falling then a rise",
         R::SixTrending,
         {11, 10.8, 10.6, 10.4, 10.2, 10, 10.5},
         {{R::SixTrending, -1, 0, 5}}},
        {"five rising, a tie, five rising",
         R::SixTrending,
         {9, 9.1, 9.2, 9.3, 9.4, 9.4, 9.5, 9.6, 9.7, 9.8},
         {}},
        {"two of three above two sigma",
         R::TwoOfThreeBeyondTwoSigma,
         {10, 12.5, 10, 12.2},
         {{R::TwoOfThreeBeyondTwoSigma, 1, 1, 3}}},
        {"two below in a row",
         R::TwoOfThreeBeyondTwoSigma,
         {10, 10, 7.5, 7.9},
         {{R::TwoOfThreeBeyondTwoSigma, -1, 2, 3}}},
        {"two beyond two sigma on opposite sides",
         R::TwoOfThreeBeyondTwoSigma,
         {12.5, 7.5, 10, 12.5, 7.5, 10},
         {}},
        {"two beyond two sigma four apart", R::TwoOfThreeBeyondTwoSigma, {12.5, 10, 10, 12.5}, {}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findSignals(c.values, unitLimits(), RuleSet().with(c.rule)), c.expected);
    }
}

TEST(RunRules, ARuleSwitchedOffFindsNothing)
{
    // A drift that breaks every rule at once.
    const QList<double> drift{10.5, 11, 11.5, 12.1, 12.6, 13.2, 13.8, 14.4, 15};
    const QList<Signal> all = findSignals(drift, unitLimits(), RuleSet::all());
    for (RunRule rule : allRunRules()) {
        SCOPED_TRACE(ruleName(rule).toStdString());
        const auto fired = [&](const QList<Signal>& found) {
            return std::any_of(found.begin(), found.end(), [&](const Signal& s) { return s.rule == rule; });
        };
        EXPECT_TRUE(fired(all));
        EXPECT_FALSE(fired(findSignals(drift, unitLimits(), RuleSet::all().without(rule))));
        EXPECT_EQ(ruleFromName(ruleName(rule)), rule);
    }
    EXPECT_FALSE(ruleFromName(u"seven-up"));
    // In the order of their last point.
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].last, all[i].last);
}

} // namespace
