// The tuning rule: width first, the operating point inside the range everywhere, noise
// within one code of the best width, saturation and an idle controller last.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "study/tune/tune_objective.h"

namespace {

const double NaN = std::nan("");

// The metrics of one design point that the score reads.
Metrics point(double width, bool in_range, double noise, bool moved)
{
    Metrics m;
    m[Metric::stable_width] = width;
    m[Metric::mark_in_range] = in_range ? 1 : 0;
    m[Metric::noise_at_mark] = noise;
    m[Metric::response_moved] = moved ? 1 : 0;
    return m;
}
Metrics inside(double width, double noise) { return point(width, true, noise, true); }
Metrics outside(double width, double noise) { return point(width, false, noise, true); }
Metrics saturated(double width) { return point(width, false, NaN, true); }  // no noise at the mark
Metrics unmoved(double width, double noise) { return point(width, true, noise, false); }

CandidateScore feasible(double width, double noise) { return {0, 0, width, noise, false}; }

TEST(TuneScore, IsTheWorstCaseOverTheDesign)
{
    const std::vector<Metrics> m = {inside(4000, 0.002), inside(3900, 0.001), outside(4050, 0.003)};
    const CandidateScore s = score_candidate(m, 20, 100);
    EXPECT_EQ(s.worst_width, 3900);
    EXPECT_EQ(s.worst_noise, 0.003);
    EXPECT_EQ(s.outside_points, 1);
    EXPECT_EQ(s.saturated_points, 0);
    EXPECT_EQ(candidate_tier(s), 1);

    const std::vector<Metrics> with_saturation = {inside(4000, 0.002), saturated(0), inside(4000, 0.001)};
    const CandidateScore t = score_candidate(with_saturation, 20, 100);
    EXPECT_TRUE(std::isnan(t.worst_noise));
    EXPECT_EQ(t.saturated_points, 1);
    EXPECT_EQ(t.worst_width, 0);
    EXPECT_EQ(candidate_tier(t), 2);
    EXPECT_EQ(candidate_tier(score_candidate(std::vector<Metrics>{inside(10, 0.5)}, 20, 100)), 0);
}

TEST(TuneScore, AControllerThatMovesNowhereIsIdle)
{
    const CandidateScore flat =
        score_candidate(std::vector<Metrics>{unmoved(4096, 3.6), unmoved(4096, 3.6)}, 2, 0);
    EXPECT_TRUE(flat.idle);
    EXPECT_EQ(candidate_tier(flat), 3);
    // Acting at one plant of the design is acting.
    EXPECT_FALSE(score_candidate(std::vector<Metrics>{unmoved(4096, 3.6), inside(4000, 0.001)}, 2, 0).idle);
    // No term on the error: idle whatever the response did (a carried output can move it).
    EXPECT_TRUE(score_candidate(std::vector<Metrics>{inside(4000, 0.001)}, 0, 0).idle);
    EXPECT_TRUE(controller_idle(0, 0));
    EXPECT_FALSE(controller_idle(0, 1));
    EXPECT_FALSE(controller_idle(1, 0));
}

struct ChoiceCase {
    const char* name;
    std::vector<CandidateScore> scores;
    size_t best;
};

class TuneChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(TuneChoice, FollowsTheRule) { EXPECT_EQ(choose_best(GetParam().scores), GetParam().best); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TuneChoice,
    testing::Values(
        ChoiceCase{"widest_wins", {feasible(3000, 0.001), feasible(3500, 0.009), feasible(3200, 0.001)}, 1},
        // 99 is within one code of the best 100 and quieter; 97 is quieter still but two codes short.
        ChoiceCase{"quieter_within_one_code", {feasible(100, 0.5), feasible(99, 0.1), feasible(97, 0.0)}, 1},
        ChoiceCase{"equal_noise_then_wider", {feasible(99, 0.1), feasible(100, 0.1)}, 1},
        ChoiceCase{"all_equal_then_first", {feasible(100, 0.1), feasible(100, 0.1)}, 0},
        ChoiceCase{"noise_not_a_number_is_loudest", {feasible(100, NaN), feasible(100, 7.0)}, 1},
        ChoiceCase{"inside_everywhere_beats_any_width",
                   {CandidateScore{0, 1, 4090, 0.001, false}, feasible(10, 0.5)},
                   1},
        ChoiceCase{"saturation_never_preferred",
                   {CandidateScore{1, 1, 4000, NaN, false}, CandidateScore{0, 8, 5, 0.9, false}},
                   1},
        ChoiceCase{"fewer_points_outside",
                   {CandidateScore{0, 3, 4000, 0.1, false}, CandidateScore{0, 2, 100, 0.1, false}},
                   1},
        ChoiceCase{"fewer_saturated_points",
                   {CandidateScore{4, 4, 3000, NaN, false}, CandidateScore{2, 5, 10, NaN, false}},
                   1},
        ChoiceCase{
            "idle_last", {CandidateScore{0, 0, 4096, 3.6, true}, CandidateScore{3, 3, 0, NaN, false}}, 1},
        ChoiceCase{"only_idle", {CandidateScore{0, 0, 4096, 3.6, true}}, 0}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(TuneObjectiveValue, KeepsTheTiersApartAndWidthBeforeNoise)
{
    const size_t design = 9;
    const double noise_scale = 0.001;
    auto f = [&](const CandidateScore& s) { return objective_value(s, noise_scale, design); };
    // The extremes of each tier: the worst of one still below the best of the next.
    EXPECT_LT(f(feasible(0, NaN)), f(CandidateScore{0, 1, 4096, 0, false}));
    EXPECT_LT(f(CandidateScore{0, 9, 0, NaN, false}), f(CandidateScore{1, 1, 4096, NaN, false}));
    EXPECT_LT(f(CandidateScore{9, 9, 0, NaN, false}), f(CandidateScore{0, 0, 4096, 0, true}));
    // Two codes of width outweigh any noise; within one code, noise decides.
    EXPECT_LT(f(feasible(100, 1e9)), f(feasible(98, 0)));
    EXPECT_LT(f(feasible(99, 0.0001)), f(feasible(100, 1.0)));
    EXPECT_LT(f(feasible(100, 0.001)), f(feasible(100, 0.002)));
    // A setting with more design points inside, or fewer saturated, scores lower.
    EXPECT_LT(f(CandidateScore{0, 2, 10, 0.1, false}), f(CandidateScore{0, 3, 4000, 0.1, false}));
    EXPECT_LT(f(CandidateScore{2, 5, 10, NaN, false}), f(CandidateScore{3, 3, 4000, NaN, false}));
}

}  // namespace
