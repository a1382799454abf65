// The search on the real computation: the same result on one thread and on all, never worse
// than the start, and the reported figures those of a fresh computation of the gains.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <variant>

#include "design_support.h"
#include "study/point_study.h"
#include "study/tune/batch_evaluator.h"
#include "study/tune/tune_search.h"

using dc::tune::apply_candidate;
using dc::tune::batch_evaluator;
using dc::tune::CandidateScore;
using dc::tune::choose_best;
using dc::tune::compute_design;
using dc::tune::ranks_before;
using dc::tune::RobustDesign;
using dc::tune::score_candidate;
using dc::tune::tune_gains;
using dc::tune::TuneCandidate;
using dc::tune::TuneOptions;
using dc::tune::TuneResult;

using dc::study::BatchEngine;
using dc::study::PointResults;

using dc::model::Field;
using dc::model::ProcessState;

namespace {

#ifdef DC_TUNE_FEW_CASES
constexpr size_t Budget = 13;  // the smallest for two free gains; one mode
#else
constexpr size_t Budget = 30;
#endif

// Equal to the last bit, NaN included.
bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

void expect_same(const TuneResult& a, const TuneResult& b)
{
    ASSERT_EQ(a.candidates.size(), b.candidates.size());
    for (size_t i = 0; i < a.candidates.size(); ++i) {
        const TuneCandidate& x = a.candidates[i];
        const TuneCandidate& y = b.candidates[i];
        ASSERT_EQ(x.gains.size(), y.gains.size());
        for (size_t g = 0; g < x.gains.size(); ++g) {
            EXPECT_EQ(x.gains[g].value, y.gains[g].value) << i;
        }
        EXPECT_EQ(x.score.worst_width, y.score.worst_width) << i;
        EXPECT_EQ(x.score.outside_points, y.score.outside_points) << i;
        EXPECT_TRUE(same(x.score.worst_iae, y.score.worst_iae)) << i;  // the response, bit for bit
        EXPECT_TRUE(same(x.score.worst_oscillation, y.score.worst_oscillation)) << i;
        EXPECT_EQ(x.stage, y.stage) << i;
        EXPECT_EQ(x.batch, y.batch) << i;
    }
    EXPECT_EQ(a.best, b.best);
    EXPECT_EQ(a.batches, b.batches);
}

class TuneOnTheModel : public testing::TestWithParam<bool> {};

TEST_P(TuneOnTheModel, RepeatsOnOneThreadAndOnAllAndNeverLosesToItsStart)
{
    const bool mode_q = GetParam();
    auto base = mode_q ? q_actuated_base() : v_actuated_base();
    const RobustDesign design = design_of(*base, corners({{Field::Power_Q_Max_Err, 2}}));
    TuneOptions options;
    options.free = {Field::P_Factor, Field::I_Factor};
    options.budget = Budget;
    options.seed = 3;

    BatchEngine one_worker(1);
    BatchEngine every_processor;
    const auto one = tune_gains(*base, design, options, batch_evaluator(one_worker));
    const auto many = tune_gains(*base, design, options, batch_evaluator(every_processor));
    ASSERT_TRUE(std::holds_alternative<TuneResult>(one));
    ASSERT_TRUE(std::holds_alternative<TuneResult>(many));
    const TuneResult& r = std::get<TuneResult>(one);
    expect_same(r, std::get<TuneResult>(many));

    const TuneCandidate& start = r.candidates[0];
    const TuneCandidate& best = r.candidates[r.best];
    // Against its start alone, the best still comes first (a tie keeps the first: the best).
    EXPECT_EQ(choose_best(std::vector<CandidateScore>{best.score, start.score}), 0u);
    EXPECT_FALSE(ranks_before(start.score, best.score));

    // The best's figures are those of its gains computed afresh, as a settings file of them
    // would be computed.
    auto fresh = std::make_unique<ProcessState>(*base);
    apply_candidate(*fresh, best);
    const PointResults again =
        compute_design(every_processor, *fresh, design, nullptr, {}, options.requirements.metrics);
    const CandidateScore s =
        score_candidate(again.metrics, fresh->P_Factor, fresh->I_Factor, options.requirements);
    EXPECT_EQ(s.worst_width, best.score.worst_width);
    EXPECT_TRUE(same(s.worst_oscillation, best.score.worst_oscillation));
    EXPECT_TRUE(same(s.worst_iae, best.score.worst_iae));
    EXPECT_EQ(s.acceptable, best.score.acceptable);
    EXPECT_EQ(s.outside_points, best.score.outside_points);
}

#ifdef DC_TUNE_FEW_CASES
INSTANTIATE_TEST_SUITE_P(Modes, TuneOnTheModel, testing::Values(false),
#else
INSTANTIATE_TEST_SUITE_P(Modes, TuneOnTheModel, testing::Values(false, true),
#endif
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Q_actuated" : "V_actuated";
                         });

}  // namespace
