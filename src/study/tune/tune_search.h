#pragma once
// The search for the gains by the rule of tune_objective.h over a robustness design.
//
// Stages, each counted in settings evaluated (one computation per plant each), each handing
// its settings to the evaluator in batches large enough to keep every core at work:
// 1. start: the base state's own gains (alone; it also tells whether anything can be tuned:
//    an actuator code of 0 or 4095 at the operating point saturates whatever the gains);
// 2. scan: every combination of a few levels per free gain, 0 and log-spaced from 1 to the
//    maximum (1, 4, 16, 63, 251, 999 with the default budget), as many levels as about
//    two fifths of the budget allow, in one batch; the same on every run;
// 3. samples: about a twelfth of the budget drawn with the seed (log-uniform per gain, 0 for
//    a twentieth of each axis), in one batch, so that another seed looks between the levels;
// 4. refinement on whole numbers: a pattern search from the best settings so far (three, or
//    one per 150 settings of budget left when that is fewer), each trying its neighbours (one
//    gain, or two together, up and down by a factor that starts at about half a scan level
//    and shrinks to steps of 1 whenever no neighbour is better) and its last improving step
//    once and twice again; the tries of all in one batch, more starts joining while a batch
//    would hold fewer than 16 new settings; a start that no step of 1 improves makes room
//    for the next best setting of stages 1 to 3, while the budget lasts.
// NLopt's optimisers ask for one setting at a time, which leaves all but a plant's worth of
// cores idle, and on whole-number gains a step function gives them nothing to follow; the
// batched pattern search does both jobs.
//
// A batch goes to the evaluator in chunks of whole settings of about Chunk_Points
// computations (batch_engine.h), so that a large design is never held whole for a batch and
// the stop request and the time limit are seen between chunks.
//
// Determinism: every batch is fixed by the results before it, and the evaluator returns its
// results in the order asked, so what the search sees does not depend on how many threads
// compute them, nor on their speed. A time limit or a stop request that cuts the search
// makes the result depend on speed; the result says so.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "model/parameter_fields.h"
#include "model/process_state.h"
#include "study/field_values.h"
#include "study/metrics.h"
#include "study/tune/robust_design.h"
#include "study/tune/tune_objective.h"

namespace dc::tune {

inline constexpr uint64_t Default_Tune_Seed = 1;
// The largest gain the settings file loads (its load clamps a gain to 999 where the boxes of
// P_Factor and I_Factor go up to 4999): a tuned gain always comes back from its file.
inline constexpr double Gain_File_Maximum = dc::model::Gain_Load_Maximum;
// Settings evaluated by default, see bench/tune_bench.cpp for the time it takes.
inline constexpr size_t Default_Tune_Budget = 900;
// The most settings a search evaluates (--budget): its records of them stay a few MB.
inline constexpr size_t Max_Tune_Budget = 100'000;
// The settling limits of the front (steps; infinity: none).
inline constexpr double Front_Settle_Limits[] = {10, 20, 50, 100, std::numeric_limits<double>::infinity()};

// Computes `points` (each a list of settings applied to a copy of `base`, which has Pid_On
// set) and returns their metrics under `options`, one per point in the same order (else the
// search throws std::logic_error). May compute them in parallel. Once the search's stop
// request is set it may give up part way and return no metrics at all: the search then ends,
// stopped.
using EvaluateBatch = std::function<std::vector<dc::study::Metrics>(
    const dc::model::ProcessState& base, const std::vector<std::vector<dc::study::FieldSetting>>& points,
    const dc::study::MetricOptions& options)>;

enum class TuneStage { Start, Scan, Samples, Refine };

// "start", "scan", "samples", "refine".
const char* stage_name(TuneStage stage);

struct TuneOptions {
    std::vector<dc::model::Field> free = {dc::model::Field::P_Factor, dc::model::Field::I_Factor,
                                          dc::model::Field::D_Factor};
    size_t budget = Default_Tune_Budget;          // settings evaluated at most
    std::chrono::duration<double> time_limit{0};  // 0: none
    uint64_t seed = Default_Tune_Seed;            // for the samples
    const std::atomic<bool>* stop = nullptr;      // seen before and after every batch
    TuneRequirements requirements;
};

struct TuneCandidate {
    // The free gains in Field order (the start: the base state's values).
    std::vector<dc::study::FieldSetting> gains;
    CandidateScore score;
    TuneStage stage = TuneStage::Start;
    size_t batch = 0;  // the evaluator's call that computed it, from 0
};

struct TuneResult {
    // Every setting evaluated, in order; [0] the start. Empty only when a stop request made
    // the evaluator give up on the start.
    std::vector<TuneCandidate> candidates;
    size_t best = 0;                 // by choose_best over all candidates
    std::vector<size_t> best_after;  // best_after[i]: the best of candidates 0..i
    size_t batches = 0;              // calls of the evaluator
    bool time_limit_reached = false;
    bool stopped = false;
    // Why nothing can be acceptable, found at the start (the search then ends there); empty
    // when the search ran.
    std::string no_hope;
};

// One point of the front: the best setting evaluated that would be acceptable with this
// settling limit in place of the requirement's (none when no setting was).
struct FrontPoint {
    double settle_steps;  // infinity: no limit
    std::optional<size_t> candidate;
};
std::vector<FrontPoint> tune_front(const TuneResult& result,
                                   std::span<const double> settle_limits = Front_Settle_Limits);

// Why no gains can make the design acceptable, from the start's metrics at its plants: a plant
// whose actuator code at the operating point is 0 or 4095 (or not a number), where the
// controller saturates at its first step whatever the gains. One line naming the plant;
// nothing when there is hope.
std::optional<std::string> no_hope_reason(std::span<const dc::study::Metrics> start,
                                          const RobustDesign& design);

// After each batch, with the result so far.
using TuneProgress = std::function<void(const TuneResult& so_far, size_t budget)>;

// The fewest settings the stages need with `free_count` = n free gains: 5n + 3 (the start, a
// scan of two levels per gain at least, a few samples and a round of refinement).
size_t minimum_tune_budget(size_t free_count);

// What is wrong with one option, in words that follow its name; nothing when it can be used.
// Free gains: none, a field that is not a gain, a gain given twice. Budget: below the
// minimum for the number of free gains. Time limit: negative or not a number.
std::optional<std::string> free_gains_problem(const std::vector<dc::model::Field>& free);
std::optional<std::string> budget_problem(size_t budget, size_t free_count);
std::optional<std::string> time_limit_problem(double seconds);

// One line when the options cannot be used: the first of the problems above, after the
// option's name and value; then the requirements' problem.
std::optional<std::string> check_tune_options(const TuneOptions& options);

// The search; the options are checked first (their error is returned as the text).
std::variant<TuneResult, std::string> tune_gains(const dc::model::ProcessState& base,
                                                 const RobustDesign& design, const TuneOptions& options,
                                                 const EvaluateBatch& evaluate,
                                                 const TuneProgress& progress = {});

// The base state with a candidate's setting: Pid_On set as its check box would, then the
// gains as typed. What a settings file of the tuned gains holds, and what the search computed.
void apply_candidate(dc::model::ProcessState& ps, const TuneCandidate& candidate);

}  // namespace dc::tune
