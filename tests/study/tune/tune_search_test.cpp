// The search's own behaviour on a made-up landscape: options, budget, repeats, determinism,
// stages, free gains, the idle controller, the time limit and the stop request.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <stdexcept>
#include <variant>

#include "design_support.h"
#include "fake_evaluator.h"
#include "study/batch_engine.h"
#include "study/tune/tune_search.h"

using dc::tune::apply_candidate;
using dc::tune::CandidateScore;
using dc::tune::choose_best;
using dc::tune::EvaluateBatch;
using dc::tune::RobustDesign;
using dc::tune::tune_gains;
using dc::tune::TuneCandidate;
using dc::tune::TuneOptions;
using dc::tune::TuneResult;
using dc::tune::TuneStage;

using dc::study::Chunk_Points;
using dc::study::FieldSetting;
using dc::study::MetricOptions;
using dc::study::Metrics;

using dc::model::Field;
using dc::model::Pid_On;
using dc::model::ProcessState;

namespace {

// Sets only the budget and the free gains; seed, time limit and stop request keep the defaults of
// TuneOptions. The default order P, I, D matters, since the tests read gains[0], gains[1] and
// gains[2] in that order.
TuneOptions options_with(size_t budget,
                         std::vector<Field> free = {Field::P_Factor, Field::I_Factor, Field::D_Factor})
{
    TuneOptions o;
    o.budget = budget;
    o.free = std::move(free);
    return o;
}

// For tests whose options must be accepted. tune_gains gives either a result or the text of a
// refusal; a refusal is recorded here as a failure with its text, and the caller gets an empty
// result with no candidates.
TuneResult tuned(const ProcessState& base, const RobustDesign& design, const TuneOptions& options,
                 const EvaluateBatch& evaluate)
{
    auto r = tune_gains(base, design, options, evaluate);
    if (const auto* error = std::get_if<std::string>(&r)) {
        ADD_FAILURE() << *error;
        return {};
    }
    // Moved out of the variant, so the candidate list is not copied.
    return std::get<TuneResult>(std::move(r));
}

// One refused set of options. The name becomes the suffix of the test's name, so it must be unique
// and hold only letters, digits and underscores; expected need only be a part of the message.
struct BadOptions {
    const char* name;
    TuneOptions options;
    const char* expected;
};

class TuneBadOptions : public testing::TestWithParam<BadOptions> {};

// The options are checked before the start is evaluated, so a refusal costs nothing: the landscape
// has computed no point when the message comes back.
TEST_P(TuneBadOptions, AreRefusedBeforeAnyComputation)
{
    auto base = v_actuated_base();
    FakeLandscape land;
    const auto r = tune_gains(*base, design_of(*base, corners({})), GetParam().options, land.evaluator());
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find(GetParam().expected), std::string::npos)
        << std::get<std::string>(r);
    EXPECT_EQ(land.points_computed, 0u);
}

// Budget and free gains stay at their defaults, so the time limit is the only thing that can be
// refused.
TuneOptions with_time_limit(double seconds)
{
    TuneOptions o;
    o.time_limit = std::chrono::duration<double>(seconds);
    return o;
}

// The two budget cases sit one below the smallest accepted value: 17 against 18 with three free
// gains, 7 against 8 with one. The least budget thus depends on how many gains are free.
INSTANTIATE_TEST_SUITE_P(
    Cases, TuneBadOptions,
    testing::Values(BadOptions{"no_free_gain", options_with(100, {}), "free gains : no free gain"},
                    BadOptions{"not_a_gain", options_with(100, {Field::P_Factor, Field::Marker}),
                               "free gains P_Factor,Marker: Marker is not a gain; the free gains are "
                               "P_Factor, I_Factor and D_Factor"},
                    BadOptions{"deviation_is_not_a_gain", options_with(100, {Field::D_Int_Err}),
                               "D_Int_Err is not a gain"},
                    BadOptions{"gain_twice", options_with(100, {Field::I_Factor, Field::I_Factor}),
                               "I_Factor is given more than once"},
                    BadOptions{"budget_below_three_gains", options_with(17),
                               "budget 17: the search needs at least 18 settings with 3 free gains"},
                    BadOptions{"budget_below_one_gain", options_with(7, {Field::D_Factor}),
                               "at least 8 settings with 1 free gain"},
                    BadOptions{"negative_time_limit", with_time_limit(-1),
                               "time limit -1: a time limit is 0 (none) or more seconds"}),
    [](const testing::TestParamInfo<BadOptions>& info) { return std::string(info.param.name); });

// 18 is the edge of what is accepted, as 17 is refused above. The search may end before it has
// spent its budget, so the count is held between bounds and not to an exact number.
TEST(TuneSearch, RunsOnTheSmallestBudget)
{
    auto base = v_actuated_base();
    FakeLandscape land;
    const TuneResult r = tuned(*base, design_of(*base, corners({})), options_with(18), land.evaluator());
    EXPECT_LE(r.candidates.size(), 18u);
    EXPECT_GT(r.candidates.size(), 10u);
}

// Checks the bookkeeping of a whole search: what was computed, what was recorded and which one was
// chosen have to agree.
TEST(TuneSearch, EvaluatesEachSettingOnceWithinTheBudgetAndTheBoxes)
{
    auto base = v_actuated_base();
    const RobustDesign design = design_of(*base, corners({{Field::D_Int_Err, 2}}));
    FakeLandscape land;
    const TuneResult r = tuned(*base, design, options_with(150), land.evaluator());
    ASSERT_FALSE(r.candidates.empty());
    EXPECT_LE(r.candidates.size(), 150u);
    // Each recorded setting costs one point per plant. A setting computed but not recorded, or
    // computed again, would make the left side larger.
    EXPECT_EQ(land.points_computed, r.candidates.size() * design.points.size());
    EXPECT_FALSE(land.saw_controller_off);

    const TuneCandidate& start = r.candidates[0];
    // Candidate 0 is the base's own gains, here 20/100/10, so every later candidate can be
    // compared with the setting the user began with.
    EXPECT_EQ(start.stage, TuneStage::Start);
    ASSERT_EQ(start.gains.size(), 3u);
    EXPECT_EQ(start.gains[0].value, 20);
    EXPECT_EQ(start.gains[1].value, 100);
    EXPECT_EQ(start.gains[2].value, 10);

    std::set<std::vector<double>> seen;
    std::set<TuneStage> stages;
    std::vector<CandidateScore> scores;
    for (const TuneCandidate& c : r.candidates) {
        ASSERT_EQ(c.gains.size(), 3u);
        EXPECT_EQ(c.gains[0].field, Field::P_Factor);
        EXPECT_EQ(c.gains[1].field, Field::I_Factor);
        EXPECT_EQ(c.gains[2].field, Field::D_Factor);
        std::vector<double> key;
        for (const FieldSetting& g : c.gains) {
            // Gains are tried as whole numbers only, as truncating must leave them unchanged.
            EXPECT_EQ(g.value, std::trunc(g.value));
            EXPECT_GE(g.value, 0);
            EXPECT_LE(g.value, 999);  // what the settings file loads
            key.push_back(g.value);
        }
        // The insertion reports false when the same three values are already in the set.
        EXPECT_TRUE(seen.insert(key).second) << "evaluated twice";
        stages.insert(c.stage);
        scores.push_back(c.score);
    }
    EXPECT_EQ(stages.size(), 4u);  // start, scan, samples and refinement all ran
    // The scores were gathered in candidate order, so the index that choose_best returns can be
    // compared directly with r.best.
    EXPECT_EQ(r.best, choose_best(scores));
    // best_after holds one entry per candidate, the best index once that candidate was in; its
    // last entry must therefore be the final best.
    ASSERT_EQ(r.best_after.size(), r.candidates.size());
    EXPECT_EQ(r.best_after.back(), r.best);
    EXPECT_FALSE(r.time_limit_reached);
    EXPECT_FALSE(r.stopped);
}

// Runs a and b share seed 5 and must agree in each candidate, its score and its batch; run c
// differs from them in the seed alone.
TEST(TuneSearch, RepeatsExactlyUnderItsSeed)
{
    auto base = v_actuated_base();
    const RobustDesign design = design_of(*base, corners({{Field::D_Int_Err, 1}}));
    FakeLandscape land;
    TuneOptions o = options_with(80);
    o.seed = 5;
    const TuneResult a = tuned(*base, design, o, land.evaluator());
    const TuneResult b = tuned(*base, design, o, land.evaluator());
    o.seed = 6;
    const TuneResult c = tuned(*base, design, o, land.evaluator());
    // Must hold before the loop, which indexes both lists by the size of the first.
    ASSERT_EQ(a.candidates.size(), b.candidates.size());
    for (size_t i = 0; i < a.candidates.size(); ++i) {
        for (size_t g = 0; g < 3; ++g) {
            EXPECT_EQ(a.candidates[i].gains[g].value, b.candidates[i].gains[g].value);
        }
        EXPECT_EQ(a.candidates[i].score.worst_iae, b.candidates[i].score.worst_iae);
        EXPECT_EQ(a.candidates[i].batch, b.candidates[i].batch);
    }
    EXPECT_EQ(a.best, b.best);
    EXPECT_EQ(a.batches, b.batches);
    // Another seed draws other samples after the same scan.
    const auto first_of = [](const TuneResult& r, TuneStage stage) {
        for (const TuneCandidate& candidate : r.candidates) {
            if (candidate.stage == stage) {
                return candidate.gains;
            }
        }
        return std::vector<FieldSetting>{};
    };
    const auto values = [](const std::vector<FieldSetting>& gains) {
        std::vector<double> v;
        for (const FieldSetting& g : gains) {
            v.push_back(g.value);
        }
        return v;
    };
    // Only the first candidate of each stage is compared. The scan does not depend on the seed,
    // while the samples are drawn from it.
    EXPECT_EQ(values(first_of(a, TuneStage::Scan)), values(first_of(c, TuneStage::Scan)));
    EXPECT_NE(values(first_of(a, TuneStage::Samples)), values(first_of(c, TuneStage::Samples)));
}

TEST(TuneSearch, FindsTheTopOfALandscape)
{
    auto base = v_actuated_base();
    FakeLandscape land;
    const TuneResult r = tuned(*base, design_of(*base, corners({})), options_with(300), land.evaluator());
    // Allowing 15 codes below the top leaves the search several units of gain off the peak, but
    // the start at 20/100/10 must still be beaten.
    const TuneCandidate& best = r.candidates[r.best];
    // The top is 4000 at 37/120/7, falling by a code or two per unit of gain.
    EXPECT_GE(best.score.worst_width, 3985);
    EXPECT_GT(best.score.worst_width, r.candidates[0].score.worst_width);
}

TEST(TuneSearch, LeavesTheGainsThatAreNotFree)
{
    auto base = v_actuated_base();
    FakeLandscape land;
    const TuneResult r =
        tuned(*base, design_of(*base, corners({})), options_with(40, {Field::D_Factor}), land.evaluator());
    for (const TuneCandidate& c : r.candidates) {
        ASSERT_EQ(c.gains.size(), 1u);
        EXPECT_EQ(c.gains[0].field, Field::D_Factor);
    }
    EXPECT_EQ(land.last_base_P, 20);
    EXPECT_EQ(land.last_base_I, 100);
    EXPECT_EQ(r.candidates[r.best].gains[0].value, 7);  // one dimension: found exactly
}

TEST(TuneSearch, NeverTakesAControllerThatDoesNothing)
{
    auto base = v_actuated_base();
    base->P_Factor = 0;
    base->I_Factor = 0;
    FakeLandscape land;
    land.idle_is_widest = true;
    const TuneResult r = tuned(*base, design_of(*base, corners({})), options_with(100), land.evaluator());
    EXPECT_TRUE(r.candidates[0].score.idle);  // the start is evaluated all the same
    EXPECT_EQ(r.candidates[0].score.worst_width, 4096);
    size_t too_weak = 0;
    for (size_t i = 1; i < r.candidates.size(); ++i) {
        const double P = r.candidates[i].gains[0].value;
        const double I = r.candidates[i].gains[1].value;
        EXPECT_FALSE(P == 0 && I == 0);  // never even computed
        // The landscape treats the controller as idle below these two values together: 50/20 is
        // idle though neither gain is 0. Such settings can't be ruled out beforehand, so they are
        // computed and then marked by their score.
        if (P < 100 && I < 50) {
            EXPECT_TRUE(r.candidates[i].score.idle);
            ++too_weak;
        }
    }
    EXPECT_GT(too_weak, 0u);  // the search did come across them
    EXPECT_NE(r.best, 0u);
    EXPECT_FALSE(r.candidates[r.best].score.idle);
    // The start scored 4096, so a smaller width at the best shows that a wider but idle setting
    // was passed over.
    EXPECT_LT(r.candidates[r.best].score.worst_width, 4096);
}

// However early the search is cut, the start is evaluated if the evaluator delivers it, so there
// is a best to return. The two flags tell the reasons apart.
TEST(TuneSearch, ATimeLimitOrAStopRequestCutsTheSearchAndSaysSo)
{
    auto base = v_actuated_base();
    const RobustDesign design = design_of(*base, corners({}));
    FakeLandscape land;
    TuneOptions o = options_with(100);
    // A nanosecond has passed by the time the start is computed, so the scan is never begun.
    o.time_limit = std::chrono::duration<double>(1e-9);
    const TuneResult timed = tuned(*base, design, o, land.evaluator());
    EXPECT_TRUE(timed.time_limit_reached);
    EXPECT_EQ(timed.candidates.size(), 1u);  // the start alone
    EXPECT_EQ(timed.best, 0u);

    // Set before the search begins. The options hold only a pointer to it, so it must outlive the
    // call.
    std::atomic<bool> stop{true};
    TuneOptions s = options_with(100);
    s.stop = &stop;
    const TuneResult stopped = tuned(*base, design, s, land.evaluator());
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.time_limit_reached);
    EXPECT_EQ(stopped.candidates.size(), 1u);

    // Ctrl-C in the middle of a batch: the evaluator gives up, and the search keeps what it
    // had before that batch.
    std::atomic<bool> ctrl_c{false};
    int batches = 0;
    const EvaluateBatch giving_up = [&](const ProcessState& b,
                                        const std::vector<std::vector<FieldSetting>>& points,
                                        const MetricOptions& m) {
        // An empty answer is accepted only because the stop is set first; without a stop request
        // it counts as an evaluator's error, as the last test shows.
        if (++batches == 5) {
            ctrl_c = true;
            return std::vector<Metrics>{};
        }
        return land.evaluator()(b, points, m);
    };
    TuneOptions c = options_with(100);
    c.stop = &ctrl_c;
    const TuneResult cut = tuned(*base, design, c, giving_up);
    EXPECT_TRUE(cut.stopped);
    // No further batch is asked for after the one that gave up.
    EXPECT_EQ(batches, 5);
    ASSERT_GT(cut.candidates.size(), 3u);  // the start, the scan, the samples and a refinement
    EXPECT_EQ(cut.best_after.size(), cut.candidates.size());
    EXPECT_LT(cut.best, cut.candidates.size());
    // Given up on the start, there is nothing.
    ctrl_c = false;
    // The counter resumes at 4, so the next call, which is the start, is the fifth and gives up.
    // The flag had to be cleared first so that the stop arises inside that call.
    batches = 4;
    EXPECT_TRUE(tuned(*base, design, c, giving_up).candidates.empty());
}

// A batch is cut only between settings, never between the plants of one, because a setting is
// scored over all its plants. 13 settings are 13 * 5001 = 65013 points; a fourteenth would make
// 70014, beyond the limit.
TEST(TuneSearch, HandsALargeBatchOverInChunksAndSeesAStopBetweenThem)
{
    // 5001 plants: 13 settings make a chunk; the scan's (about 60 settings) takes several.
    auto base = v_actuated_base();
    const RobustDesign design = design_of(*base, samples({{Field::D_Int_Err, 2}}, 5000, 1));
    const size_t plants = design.points.size();
    FakeLandscape land;
    std::vector<size_t> calls;
    std::atomic<bool> stop{false};
    size_t stop_at_call = 0;  // 0: never
    const EvaluateBatch chunked = [&](const ProcessState& b,
                                      const std::vector<std::vector<FieldSetting>>& points,
                                      const MetricOptions& m) {
        calls.push_back(points.size());
        // The call is recorded before this comparison, so the count is at least 1 and 0 never
        // matches.
        if (calls.size() == stop_at_call) {
            stop = true;  // arrives as the chunk ends: its results still come back
        }
        return land.evaluator()(b, points, m);
    };
    TuneOptions o = options_with(200);
    const TuneResult whole = tuned(*base, design, o, chunked);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], plants);  // the start
    EXPECT_EQ(calls[1], 13 * plants);
    EXPECT_EQ(calls[2], 13 * plants);
    // Candidate 0 is the start, 1 to 13 the first chunk and 14 to 26 the second, so 27 opens the
    // third chunk and still belongs to the scan.
    EXPECT_EQ(whole.candidates[27].stage, TuneStage::Scan);
    for (const size_t points : calls) {
        EXPECT_LE(points, Chunk_Points);
        EXPECT_EQ(points % plants, 0u) << "whole settings";
    }
    EXPECT_EQ(whole.batches, calls.size());
    // Batches are numbered from 0: the start is 0, the first chunk 1, and candidate 14 opens chunk
    // 2.
    EXPECT_EQ(whole.candidates[14].batch, 2u);

    // Cleared so that call 2 is again the first chunk of the scan.
    calls.clear();
    stop_at_call = 2;
    o.stop = &stop;
    const TuneResult cut = tuned(*base, design, o, chunked);
    EXPECT_TRUE(cut.stopped);
    EXPECT_EQ(calls.size(), 2u) << "no chunk after the stop";
    ASSERT_EQ(cut.candidates.size(), 14u);  // the start and the first chunk of the scan
    // Same options and seed as the full run, so the cut run must be its beginning, candidate by
    // candidate.
    for (size_t i = 0; i < cut.candidates.size(); ++i) {
        EXPECT_EQ(cut.candidates[i].gains[0].value, whole.candidates[i].gains[0].value);
        EXPECT_EQ(cut.candidates[i].gains[1].value, whole.candidates[i].gains[1].value);
    }
}

// The base comes in with the controller off, yet the evaluator must only see it on. Applying the
// chosen candidate writes the gains and also sets the flag; otherwise the tuned gains would have
// no effect.
TEST(TuneSearch, SwitchesTheControllerOnForTheSearchAndTheResult)
{
    auto base = v_actuated_base();
    base->Select_Graph &= ~Pid_On;
    FakeLandscape land;
    const TuneResult r = tuned(*base, design_of(*base, corners({})), options_with(30), land.evaluator());
    EXPECT_FALSE(land.saw_controller_off);
    apply_candidate(*base, r.candidates[r.best]);
    EXPECT_TRUE(base->Select_Graph & Pid_On);
    EXPECT_EQ(base->P_Factor, r.candidates[r.best].gains[0].value);
    EXPECT_EQ(base->D_Factor, r.candidates[r.best].gains[2].value);
}

TEST(TuneSearch, ReportsProgressAfterEveryEvaluation)
{
    auto base = v_actuated_base();
    FakeLandscape land;
    std::vector<size_t> counts;
    // Calls tune_gains directly, as the helper above takes no progress callback.
    const auto r = tune_gains(*base, design_of(*base, corners({})), options_with(60), land.evaluator(),
                              [&](const TuneResult& so_far, size_t budget) {
                                  EXPECT_EQ(budget, 60u);
                                  counts.push_back(so_far.candidates.size());
                              });
    const TuneResult& result = std::get<TuneResult>(r);
    ASSERT_GE(counts.size(), 3u);
    EXPECT_EQ(counts[0], 1u);  // the start
    // Progress comes once per batch and not once per setting, so the count jumps from 1 by the
    // whole scan.
    EXPECT_GT(counts[1], 2u);  // the scan, as one batch
    EXPECT_EQ(counts.back(), result.candidates.size());
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
}

// An exception from the evaluator passes through the search unchanged, in type and text, and is
// not turned into a refusal string or a partial result.
TEST(TuneSearch, AnEvaluatorsFaultComesOutAsItself)
{
    auto base = v_actuated_base();
    const RobustDesign design = design_of(*base, corners({}));
    FakeLandscape land;
    int calls = 0;
    const EvaluateBatch failing = [&](const ProcessState& b,
                                      const std::vector<std::vector<FieldSetting>>& points,
                                      const MetricOptions& m) {
        // With so few plants the start, the scan and the samples take one call each, which makes
        // the fourth the first of the refinement.
        if (++calls == 4) {  // inside the refinement
            throw std::runtime_error("evaluator gave up");
        }
        return land.evaluator()(b, points, m);
    };
    try {
        (void)tune_gains(*base, design, options_with(60), failing);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "evaluator gave up");
    }

    const EvaluateBatch short_of_results =
        [](const ProcessState&, const std::vector<std::vector<FieldSetting>>&, const MetricOptions&) {
            return std::vector<Metrics>{};  // and no stop request
        };
    // Fewer results than points without a stop request breaks the evaluator's contract, so it is
    // raised as a logic_error and not taken for a cut search.
    EXPECT_THROW((void)tune_gains(*base, design, options_with(60), short_of_results), std::logic_error);
}

}  // namespace
