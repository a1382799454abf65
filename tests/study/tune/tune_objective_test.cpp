// The tuning rule: requirements at every plant first (operating point inside and not
// saturated, offset, settling, overshoot, a controller that acts), then the ranking metric,
// the oscillation and the iae; what misses ranks by how far it misses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "study/tune/tune_objective.h"
#include "support/nonfinite_values.h"

using dc::tune::CandidateScore;
using dc::tune::check_requirements;
using dc::tune::choose_best;
using dc::tune::controller_idle;
using dc::tune::score_candidate;
using dc::tune::settles_within;
using dc::tune::TuneRequirements;

using dc::study::Metric;
using dc::study::Metrics;

namespace {

// Plays two parts: as a limit it means there is none, and as a worst settling it means a loop that
// does not settle.
const double Inf = std::numeric_limits<double>::infinity();
constexpr double D_Ext = 3.6;
constexpr double Step = 0.0008;  // one code's diameter step

// One plant's metrics that the score reads: a well-behaved loop unless changed.
struct Plant {
    double width = 4080;
    bool in_range = true;
    // NaN here stands for a plant that saturates at the operating point.
    double oscillation = 0.0007;
    bool moved = true;
    // Below the one-step tolerance of 0.0008, so an unchanged plant meets the offset requirement.
    double offset = 0.0003;
    // Below the default limit of 50 steps.
    double settling = 20;
    double overshoot = 0.0005;
    double iae = 3;
    // Has no say in the ranking unless rank_by selects it.
    double quiet_width = 3000;

    Metrics metrics() const
    {
        Metrics m;
        m[Metric::stable_width] = width;
        m[Metric::mark_in_range] = in_range ? 1 : 0;
        m[Metric::oscillation_at_mark] = oscillation;
        // Keeps the noise apart from the oscillation by 0.0001, so that a score reading the wrong
        // one of the two shows; at a saturated point both are NaN.
        m[Metric::noise_at_mark] = std::isnan(oscillation) ? nan_value : oscillation + 0.0001;
        m[Metric::response_moved] = moved ? 1 : 0;
        m[Metric::final_offset] = offset;
        // Derived from the offset, so that the two figures cannot contradict each other when a
        // test changes the offset.
        m[Metric::final_diameter] = D_Ext + offset;
        m[Metric::code_step_at_mark] = Step;
        m[Metric::settling_step] = settling;
        m[Metric::overshoot] = overshoot;
        m[Metric::iae] = iae;
        m[Metric::quiet_width] = quiet_width;
        return m;
    }
};

CandidateScore score(const std::vector<Plant>& plants, const TuneRequirements& r = {}, double P = 20,
                     double I = 100)
{
    std::vector<Metrics> m;
    for (const Plant& p : plants) {
        m.push_back(p.metrics());
    }
    return score_candidate(m, P, I, r);
}

// The worst figures are spread over two plants, b and c, while a keeps the defaults. A score that
// took all its figures from one bad plant would therefore fail.
TEST(TuneScore, TakesTheWorstCaseOfEveryFigureOverThePlants)
{
    Plant a;
    Plant b;
    b.width = 4070;
    b.offset = -0.0006;
    b.settling = 35;
    b.iae = 5;
    b.oscillation = 0.0009;
    Plant c;
    c.overshoot = 0.0007;
    c.quiet_width = 2500;
    const CandidateScore s = score({a, b, c});
    // b's figures are worse than the defaults but still allowed: 0.0006 is below the step of
    // 0.0008, and 35 is below 50.
    EXPECT_TRUE(s.acceptable);
    EXPECT_EQ(s.shortfall, 0);
    EXPECT_EQ(s.worst_width, 4070);
    EXPECT_EQ(s.worst_rank, 4070);  // stable_width by default
    EXPECT_EQ(s.worst_quiet_width, 2500);
    EXPECT_EQ(s.worst_offset, -0.0006);  // the largest magnitude, with its sign
    EXPECT_EQ(s.worst_settling, 35);
    EXPECT_EQ(s.worst_overshoot, 0.0007);
    EXPECT_EQ(s.worst_iae, 5);
    EXPECT_EQ(s.worst_oscillation, 0.0009);

    // The same plants again with another ranking metric: worst_rank moves from b's 4070 to c's
    // 2500.
    TuneRequirements quiet;
    quiet.rank_by = Metric::quiet_width;
    EXPECT_EQ(score({a, b, c}, quiet).worst_rank, 2500);

    Plant never;
    never.settling = nan_value;
    // A settling of NaN turns into infinity in the score, which compares as later than any step,
    // where NaN would compare false with everything.
    EXPECT_EQ(score({a, never}).worst_settling, Inf);
}

// One plant and the requirements it is held against, with the verdict and the counter that has to
// show the miss.
struct RequirementCase {
    const char* name;
    Plant plant;  // the second of two plants; the first meets everything
    TuneRequirements requirements;
    bool acceptable;
    // A pointer to member lets each row name its own counter in the score, so one test body serves
    // them all.
    int CandidateScore::*misses;  // the counter that must count the plant; nullptr: none
};

// Takes a plain function pointer, to which a lambda without captures converts. Each row can thus
// change a single figure of a plant and leave the others at values that pass.
Plant with(void (*change)(Plant&))
{
    Plant p;
    change(p);
    return p;
}

// The same for requirements: a row changes one limit, and the others keep their defaults.
TuneRequirements requiring(void (*change)(TuneRequirements&))
{
    TuneRequirements r;
    change(r);
    return r;
}

class TuneRequirementCases : public testing::TestWithParam<RequirementCase> {};

TEST_P(TuneRequirementCases, DecideAcceptabilityAtEveryPlant)
{
    const RequirementCase& c = GetParam();
    // The good plant comes first, so a score that looked at the first plant alone, or averaged the
    // misses away, would accept a setting it has to refuse.
    const CandidateScore s = score({Plant{}, c.plant}, c.requirements);
    EXPECT_EQ(s.acceptable, c.acceptable);
    // A shortfall of exactly 0 and acceptability have to go together, because choose_best ranks
    // what misses by its shortfall.
    EXPECT_EQ(s.shortfall == 0, c.acceptable);
    if (c.misses != nullptr) {
        // Exactly 1: the good plant must not be counted along with the bad one.
        EXPECT_EQ(s.*c.misses, 1);
    }
    EXPECT_GE(s.shortfall, 0);
    EXPECT_LT(s.shortfall, 2);  // one plant: each requirement's term below 1
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TuneRequirementCases,
    testing::Values(
        RequirementCase{"all_met", Plant{}, {}, true, nullptr},
        RequirementCase{
            "offset_of_exactly_one_code_step", with([](Plant& p) { p.offset = -Step; }), {}, true, nullptr},
        RequirementCase{"offset_beyond_one_code_step",
                        with([](Plant& p) { p.offset = 1.5 * Step; }),
                        {},
                        false,
                        &CandidateScore::offset_misses},
        RequirementCase{"offset_within_a_wider_tolerance", with([](Plant& p) { p.offset = 0.1; }),
                        requiring([](TuneRequirements& r) { r.offset_tolerance = 0.2; }), true, nullptr},
        RequirementCase{"a_pure_p_offset",
                        with([](Plant& p) { p.offset = 0.177; }),
                        {},
                        false,
                        &CandidateScore::offset_misses},
        RequirementCase{"settles_on_the_limit", with([](Plant& p) { p.settling = 50; }), {}, true, nullptr},
        RequirementCase{"settles_late",
                        with([](Plant& p) { p.settling = 51; }),
                        {},
                        false,
                        &CandidateScore::settling_misses},
        RequirementCase{"never_settles",
                        with([](Plant& p) { p.settling = nan_value; }),
                        {},
                        false,
                        &CandidateScore::settling_misses},
        RequirementCase{"late_without_a_limit", with([](Plant& p) { p.settling = 1318; }),
                        requiring([](TuneRequirements& r) { r.settle_steps = Inf; }), true, nullptr},
        RequirementCase{"never_settles_without_a_limit", with([](Plant& p) { p.settling = nan_value; }),
                        requiring([](TuneRequirements& r) { r.settle_steps = Inf; }), false,
                        &CandidateScore::settling_misses},
        RequirementCase{
            "overshoot_without_a_limit", with([](Plant& p) { p.overshoot = 0.5; }), {}, true, nullptr},
        RequirementCase{"overshoot_beyond_its_limit", with([](Plant& p) { p.overshoot = 0.002; }),
                        requiring([](TuneRequirements& r) { r.max_overshoot = 0.001; }), false,
                        &CandidateScore::overshoot_misses},
        RequirementCase{"overshoot_on_its_limit", Plant{},
                        requiring([](TuneRequirements& r) { r.max_overshoot = 0.0005; }), true, nullptr},
        RequirementCase{"overshoot_just_beyond", with([](Plant& p) { p.overshoot = 0.00051; }),
                        requiring([](TuneRequirements& r) { r.max_overshoot = 0.0005; }), false,
                        &CandidateScore::overshoot_misses},
        RequirementCase{"operating_point_outside",
                        with([](Plant& p) { p.in_range = false; }),
                        {},
                        false,
                        &CandidateScore::outside_points},
        RequirementCase{"saturated_at_the_operating_point",
                        with([](Plant& p) { p.oscillation = nan_value; }),
                        {},
                        false,
                        &CandidateScore::saturated_points}),
    [](const testing::TestParamInfo<RequirementCase>& info) { return std::string(info.param.name); });

TEST(TuneScore, AControllerThatActsNowhereIsIdleAndNeverAcceptable)
{
    Plant still;
    still.moved = false;
    // P is 2, so the gains alone do not make this controller idle; it is idle because the response
    // moves at neither plant.
    const CandidateScore flat = score({still, still}, {}, 2, 0);
    EXPECT_TRUE(flat.idle);
    EXPECT_FALSE(flat.acceptable);
    // Acting at one plant of the design is acting.
    EXPECT_FALSE(score({still, Plant{}}, {}, 2, 0).idle);
    // No term on the error: idle whatever the response did (a carried output can move it).
    EXPECT_TRUE(score({Plant{}}, {}, 0, 0).idle);
    EXPECT_TRUE(controller_idle(0, 0));
    EXPECT_FALSE(controller_idle(0, 1));
    EXPECT_FALSE(controller_idle(1, 0));
}

TEST(TuneScore, TheShortfallGrowsWithTheMissAndWithThePlantsThatMiss)
{
    // The design keeps its four plants, and only the number of those that miss changes, so two
    // results differ by the misses alone.
    const auto offset_by = [](double offset, int plants) {
        std::vector<Plant> p(4);
        for (int i = 0; i < plants; ++i) {
            p[i].offset = offset;
        }
        return score(p).shortfall;
    };
    // 0.0016 against 0.0024. The shortfall has to keep growing with the size of the miss although
    // one plant's share is bounded; if it levelled off, large misses could no longer be told
    // apart.
    EXPECT_LT(offset_by(2 * Step, 1), offset_by(3 * Step, 1));
    EXPECT_LT(offset_by(3 * Step, 1), offset_by(0.177, 1));
    // One plant about 221 steps off still ranks ahead of two plants that are 2 steps off.
    EXPECT_LT(offset_by(0.177, 1), offset_by(2 * Step, 2));  // a second plant outweighs any size
    const auto settling_at = [](double step) {
        Plant p;
        p.settling = step;
        return score({p}).shortfall;
    };
    EXPECT_LT(settling_at(60), settling_at(960));
    // 4095 is the highest step a settling limit may name, and not settling at all has to count as
    // worse than even that.
    EXPECT_LT(settling_at(4095), settling_at(nan_value));
}

// The outer list holds the competing settings, the inner one the plants each of them is scored on.
struct ChoiceCase {
    const char* name;
    std::vector<std::vector<Plant>> settings;
    TuneRequirements requirements;
    // The index into settings of the one that has to win.
    size_t best;
};

class TuneChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(TuneChoice, FollowsTheRule)
{
    std::vector<CandidateScore> scores;
    for (const std::vector<Plant>& plants : GetParam().settings) {
        // Every setting gets the same default gains, so only the plants' figures tell the scores
        // apart.
        scores.push_back(score(plants, GetParam().requirements));
    }
    EXPECT_EQ(choose_best(scores), GetParam().best);
}

// Sets the three figures that rank acceptable settings, in their order of weight. The rest stays
// at passing values, so even a width of 10 is acceptable: width ranks a setting but is no
// requirement.
Plant width(double w, double oscillation = 0.0007, double iae = 3)
{
    Plant p;
    p.width = w;
    p.oscillation = oscillation;
    p.iae = iae;
    return p;
}

// Misses the offset requirement only when the magnitude is above 0.0008; the rows use 0.002 and
// more.
Plant missing_offset(double w, double offset)
{
    Plant p = width(w);
    p.offset = offset;
    return p;
}

// The winner stands second in every row but the one for full ties, so always taking the first
// setting would fail. For the worst plant, 4090 with 3000 counts as 3000 and loses to 3500 twice.
// Among settings that miss, an offset of 0.002 beats one of 0.177 in spite of a width of 100
// against 4090. Offsets of 0.002 and -0.002 miss equally, so 3100 beats 3000.
INSTANTIATE_TEST_SUITE_P(
    Cases, TuneChoice,
    testing::Values(
        ChoiceCase{"widest_wins", {{width(3000)}, {width(3500, 0.01)}, {width(3200)}}, {}, 1},
        // Width decides before oscillation, even by one code.
        ChoiceCase{"one_code_wider_beats_quieter", {{width(99, 0.0001)}, {width(100, 0.5)}}, {}, 1},
        ChoiceCase{"equal_width_then_quieter", {{width(100, 0.002)}, {width(100, 0.001)}}, {}, 1},
        ChoiceCase{"equal_then_lower_iae", {{width(100, 0.001, 9)}, {width(100, 0.001, 4)}}, {}, 1},
        ChoiceCase{"all_equal_then_first", {{width(100)}, {width(100)}}, {}, 0},
        ChoiceCase{"the_worst_plant_counts", {{width(4090), width(3000)}, {width(3500), width(3500)}}, {}, 1},
        ChoiceCase{"acceptable_beats_any_width", {{missing_offset(4090, 0.1)}, {width(10)}}, {}, 1},
        ChoiceCase{"nearer_the_requirement_first",
                   {{missing_offset(4090, 0.177)}, {missing_offset(100, 0.002)}},
                   {},
                   1},
        ChoiceCase{
            "equal_miss_then_width", {{missing_offset(3000, 0.002)}, {missing_offset(3100, -0.002)}}, {}, 1},
        ChoiceCase{"rank_by_quiet_width",
                   {{[] {
                        // By stable_width this plant would win, 4090 to 3000; by quiet_width it
                        // loses with 10 against the default 3000.
                        Plant p = width(4090);
                        p.quiet_width = 10;
                        return p;
                    }()},
                    {width(3000)}},
                   requiring([](TuneRequirements& r) { r.rank_by = Metric::quiet_width; }),
                   1},
        ChoiceCase{"idle_last",
                   {{[] {
                        // All other figures are the good defaults, with a width of 4080, yet it
                        // has to lose to a setting of width 0 that is 3 mm off.
                        Plant p;
                        p.moved = false;
                        return p;
                    }()},
                    {missing_offset(0, 3.0)}},
                   {},
                   1}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(TuneScore, TheFrontTakesASettingForEverySettlingLimitItMeets)
{
    Plant slow;
    slow.settling = 90;
    // 90 steps miss the limit of 50 while everything else is met. The score keeps that apart from
    // other failures, so the same score can be asked about other limits without computing it
    // again.
    const CandidateScore s = score({Plant{}, slow});  // the default limit is 50
    EXPECT_FALSE(s.acceptable);
    EXPECT_TRUE(s.acceptable_but_settling);
    EXPECT_FALSE(settles_within(s, 50));
    EXPECT_TRUE(settles_within(s, 100));
    EXPECT_TRUE(settles_within(s, Inf));
    Plant never;
    never.settling = nan_value;
    // Not settling at all is no mere matter of the limit, since no limit would let this plant in.
    EXPECT_FALSE(score({never}).acceptable_but_settling);
    // Its settling of 20 is fine, but the offset of 0.1 misses, and a looser settling limit cannot
    // make up for that.
    EXPECT_FALSE(settles_within(score({missing_offset(4000, 0.1)}), Inf));
}

// One set of requirements and the complete message it has to give, or none when it is valid.
struct RequirementProblem {
    const char* name;
    TuneRequirements requirements;
    const char* expected;  // nullptr: none
};

class TuneRequirementProblems : public testing::TestWithParam<RequirementProblem> {};

TEST_P(TuneRequirementProblems, NameTheLimitAndWhatItMayBe)
{
    const auto problem = check_requirements(GetParam().requirements);
    if (GetParam().expected == nullptr) {
        // The streamed text is evaluated only if the expectation fails, that is when there is a
        // problem to read.
        EXPECT_FALSE(problem) << *problem;
    } else {
        // Stops the test before the next line reads a message that is not there.
        ASSERT_TRUE(problem);
        // Compares the whole text, so a change to the wording of a message has to be made here as
        // well.
        EXPECT_EQ(*problem, GetParam().expected);
    }
}

// Each faulty row changes one value, so the message can only be about that one. The band excludes
// 0, while the other tolerances are refused only below it. A settling limit of 2.5 fails for not
// being whole and 4096 for being one past the last step, but infinity is accepted as no limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TuneRequirementProblems,
    testing::Values(
        RequirementProblem{"defaults", {}, nullptr},
        RequirementProblem{"no_settling_limit", requiring([](TuneRequirements& r) { r.settle_steps = Inf; }),
                           nullptr},
        RequirementProblem{"band_zero", requiring([](TuneRequirements& r) { r.metrics.band_percent = 0; }),
                           "band 0: the band is a percentage of D_Ext above 0 and at most 100"},
        RequirementProblem{"band_nan",
                           requiring([](TuneRequirements& r) { r.metrics.band_percent = nan_value; }),
                           "band nan: the band is a percentage of D_Ext above 0 and at most 100"},
        RequirementProblem{"negative_noise_tolerance",
                           requiring([](TuneRequirements& r) { r.metrics.noise_tolerance = -1; }),
                           "noise tolerance -1: the noise tolerance is 0 or more mm"},
        RequirementProblem{"negative_offset",
                           requiring([](TuneRequirements& r) { r.offset_tolerance = -0.1; }),
                           "offset tolerance -0.1: the offset tolerance is 0 or more mm"},
        RequirementProblem{"settling_not_whole", requiring([](TuneRequirements& r) { r.settle_steps = 2.5; }),
                           "settling limit 2.5: the settling limit is a whole number of steps from 1 to "
                           "4095, or none"},
        RequirementProblem{"settling_past_the_run",
                           requiring([](TuneRequirements& r) { r.settle_steps = 4096; }),
                           "settling limit 4096: the settling limit is a whole number of steps from 1 to "
                           "4095, or none"},
        RequirementProblem{"negative_overshoot", requiring([](TuneRequirements& r) { r.max_overshoot = -1; }),
                           "overshoot limit -1: the overshoot limit is 0 or more mm, or none"},
        RequirementProblem{"rank_by_noise",
                           requiring([](TuneRequirements& r) { r.rank_by = Metric::noise_at_mark; }),
                           "rank by noise_at_mark: the settings rank by stable_width or quiet_width"}),
    [](const testing::TestParamInfo<RequirementProblem>& info) { return std::string(info.param.name); });

}  // namespace
