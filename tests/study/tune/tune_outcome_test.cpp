// What the search gives on the two benchmark sets with margins of 2 percent points on all
// three plant deviations (9 plants) and the default requirements: a setting acceptable at
// every plant and at least as wide as the start, no worse than a fixed coarse grid, the same
// width whatever the seed; and the one-line diagnosis where nothing can be tuned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <variant>

#include "design_support.h"
#include "study/tune/batch_evaluator.h"
#include "study/tune/tune_search.h"

using dc::tune::batch_evaluator;
using dc::tune::CandidateScore;
using dc::tune::choose_best;
using dc::tune::controller_idle;
using dc::tune::Default_Settle_Steps;
using dc::tune::Default_Tune_Budget;
using dc::tune::EvaluateBatch;
using dc::tune::no_hope_reason;
using dc::tune::ranks_before;
using dc::tune::RobustDesign;
using dc::tune::score_candidate;
using dc::tune::tune_gains;
using dc::tune::TuneOptions;
using dc::tune::TuneRequirements;
using dc::tune::TuneResult;

using dc::study::BatchEngine;
using dc::study::FieldSetting;
using dc::study::MetricOptions;
using dc::study::Metrics;

using dc::model::Field;
using dc::model::Pid_On;
using dc::model::ProcessState;

namespace {

// Half the default: enough on these sets (the default's result is the same), and the test
// runs five searches per set.
constexpr size_t Outcome_Budget = Default_Tune_Budget / 2;

RobustDesign margins_of_two(const ProcessState& base)
{
    return design_of(
        base, corners({{Field::D_Int_Err, 2}, {Field::Speed_Max_Err, 2}, {Field::Power_Q_Max_Err, 2}}));
}

// The batch evaluator with a memory: the searches of one set with other seeds share their
// scan and much of the rest, and each plant of a setting is computed once for all of them.
class RememberingEvaluator {
public:
    explicit RememberingEvaluator(BatchEngine& engine) : evaluate_(batch_evaluator(engine)) {}

    EvaluateBatch evaluator()
    {
        return [this](const ProcessState& base, const std::vector<std::vector<FieldSetting>>& points,
                      const MetricOptions& options) {
            std::vector<std::vector<FieldSetting>> missing;
            std::vector<Metrics> out(points.size());
            std::vector<size_t> where;
            for (size_t i = 0; i < points.size(); ++i) {
                const auto known = memory_.find(key(points[i]));
                if (known != memory_.end()) {
                    out[i] = known->second;
                } else {
                    missing.push_back(points[i]);
                    where.push_back(i);
                }
            }
            const std::vector<Metrics> computed =
                missing.empty() ? std::vector<Metrics>{} : evaluate_(base, missing, options);
            for (size_t j = 0; j < computed.size(); ++j) {
                out[where[j]] = computed[j];
                memory_.emplace(key(missing[j]), computed[j]);
            }
            return out;
        };
    }

private:
    static std::vector<std::pair<int, double>> key(const std::vector<FieldSetting>& point)
    {
        std::vector<std::pair<int, double>> k;
        for (const FieldSetting& s : point) {
            k.emplace_back(static_cast<int>(s.field), s.value);
        }
        return k;
    }

    EvaluateBatch evaluate_;
    std::map<std::vector<std::pair<int, double>>, Metrics> memory_;
};

struct SetUnderTest {
    std::unique_ptr<ProcessState> base;
    RobustDesign design;
    BatchEngine engine;
    RememberingEvaluator remembering{engine};
    std::map<uint64_t, TuneResult> by_seed;

    explicit SetUnderTest(bool mode_q) : base(mode_q ? q_actuated_base() : v_actuated_base())
    {
        design = margins_of_two(*base);
    }

    const TuneResult& tuned(uint64_t seed)
    {
        auto found = by_seed.find(seed);
        if (found == by_seed.end()) {
            TuneOptions options;
            options.seed = seed;
            options.budget = Outcome_Budget;
            auto r = tune_gains(*base, design, options, remembering.evaluator());
            EXPECT_TRUE(std::holds_alternative<TuneResult>(r));
            found = by_seed.emplace(seed, std::get<TuneResult>(std::move(r))).first;
        }
        return found->second;
    }
};

// The best of a fixed coarse log grid over the three gains, by the rule.
CandidateScore coarse_grid_best(SetUnderTest& set)
{
    const double levels[] = {0, 3, 10, 30, 100, 300, 999};
    std::vector<std::vector<FieldSetting>> grid;
    for (const double P : levels) {
        for (const double I : levels) {
            for (const double D : levels) {
                if (!controller_idle(P, I)) {
                    grid.push_back({{Field::P_Factor, P}, {Field::I_Factor, I}, {Field::D_Factor, D}});
                }
            }
        }
    }
    std::vector<std::vector<FieldSetting>> points;
    for (const std::vector<FieldSetting>& gains : grid) {
        for (const std::vector<FieldSetting>& plant : set.design.points) {
            std::vector<FieldSetting> point = gains;
            point.insert(point.end(), plant.begin(), plant.end());
            points.push_back(std::move(point));
        }
    }
    auto on = std::make_unique<ProcessState>(*set.base);
    on->Select_Graph |= Pid_On;
    const TuneRequirements requirements;
    const std::vector<Metrics> metrics = set.remembering.evaluator()(*on, points, requirements.metrics);
    std::vector<CandidateScore> scores;
    const size_t plants = set.design.points.size();
    for (size_t g = 0; g < grid.size(); ++g) {
        scores.push_back(score_candidate(std::span<const Metrics>(metrics).subspan(g * plants, plants),
                                         grid[g][0].value, grid[g][1].value, requirements));
    }
    return scores[choose_best(scores)];
}

class TuneOutcome : public testing::TestWithParam<bool> {};

// One test per set, so that the searches of the five seeds and the grid share their
// computations in one process.
TEST_P(TuneOutcome, AcceptableEverywhereAsWideAsTheStartBeatsACoarseGridAndAgreesOverSeeds)
{
#ifdef DC_TUNE_FEW_CASES
    GTEST_SKIP() << "whole searches on the model: in the optimised build only";
#endif
    SetUnderTest set(GetParam());
    double narrowest = INFINITY;
    double widest = 0;
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const TuneResult& r = set.tuned(seed);
        ASSERT_TRUE(r.no_hope.empty()) << r.no_hope;
        const CandidateScore& start = r.candidates[0].score;
        const CandidateScore& best = r.candidates[r.best].score;
        EXPECT_TRUE(best.acceptable);
        EXPECT_EQ(best.offset_misses, 0);
        EXPECT_EQ(best.settling_misses, 0);
        EXPECT_EQ(best.outside_points, 0);
        EXPECT_EQ(best.saturated_points, 0);
        EXPECT_LE(best.worst_settling, Default_Settle_Steps);
        EXPECT_GE(best.worst_width, start.worst_width);
        EXPECT_FALSE(ranks_before(start, best));
        narrowest = std::min(narrowest, best.worst_width);
        widest = std::max(widest, best.worst_width);
    }
    EXPECT_LE(widest - narrowest, 1);

    const TuneResult& first = set.tuned(1);
    const CandidateScore grid_best = coarse_grid_best(set);
    EXPECT_FALSE(ranks_before(grid_best, first.candidates[first.best].score))
        << "grid width " << grid_best.worst_width << ", search width "
        << first.candidates[first.best].score.worst_width;
}

INSTANTIATE_TEST_SUITE_P(BenchmarkSets, TuneOutcome, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Q_actuated" : "V_actuated";
                         });

TEST(TuneDiagnosis, AnActuatorAtItsTopAtTheOperatingPointLeavesNoHope)
{
    // The extruder as actuator at a line speed it cannot follow: the output needed at the
    // operating point lies beyond code 4095 at every plant.
    auto base = q_actuated_base();
    base->Speed_Max = 250;
    base->Marker = 0.95;
    base->Mark = 3890;
    const RobustDesign design = margins_of_two(*base);
    BatchEngine engine;
    size_t batches = 0;
    const EvaluateBatch counting = [&](const ProcessState& b,
                                       const std::vector<std::vector<FieldSetting>>& points,
                                       const MetricOptions& options) {
        ++batches;
        return batch_evaluator(engine)(b, points, options);
    };
    TuneOptions options;
    auto r = tune_gains(*base, design, options, counting);
    ASSERT_TRUE(std::holds_alternative<TuneResult>(r));
    const TuneResult& result = std::get<TuneResult>(r);
    EXPECT_EQ(batches, 1u);  // the start alone: no budget spent
    EXPECT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.no_hope,
              "at the plant nominal the operating point (Mark 3890) needs actuator code 4095, where the "
              "controller saturates at its first step whatever the gains");

    // A state where the controller can work has hope.
    auto fine = q_actuated_base();
    BatchEngine one(1);
    const auto start = batch_evaluator(one)(*fine, margins_of_two(*fine).points, MetricOptions{});
    EXPECT_FALSE(no_hope_reason(start, margins_of_two(*fine)));
}

}  // namespace
