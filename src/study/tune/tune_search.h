#pragma once
// The search for the gains with the widest stable range that holds over a robustness design
// (the rule of tune_objective.h).
//
// Stages, each counted in settings evaluated (one computation per design point each):
// 1. start: the base state's own gains;
// 2. scan: a Latin hypercube over the free gains drawn with the seed, about a quarter of the
//    budget, evaluated as one batch;
// 3. global: NLopt's DIRECT-L over the free gains' boxes, about 3/8 of the budget;
// 4. local: NLopt's Sbplx from the best setting so far, restarted with a third of its step
//    when a run brings no improvement; then from the next best setting of stages 1 to 3, and
//    so on while the budget lasts.
// The search works on u in [0, 1] per free gain: below 0.05 the gain is 0 (its term off, a
// kind of controller of its own), above it the gain is maximum * v^3 with v the rest of u
// scaled to [0, 1], rounded to a whole number (the boxes take no decimals); small gains,
// where the loop is most sensitive, get as much room as large ones. The maximum is the
// gain's box's, but at most Gain_File_Maximum. Every setting is
// evaluated once; a repeat costs nothing. A stage that only finds settings it has seen
// (200 calls in a row) ends early and leaves its share to the next.
//
// Determinism: NLopt calls its objective one setting at a time, and every call hands the
// setting's design points to the evaluator as one batch; the scan hands over all its
// settings at once. Results come back in the order asked, so what the search sees does not
// depend on how many threads compute them, nor on their speed. A time limit or a stop
// request that cuts the search makes the result depend on speed; the result says so.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/parameter_fields.h"
#include "model/process_state.h"
#include "study/field_values.h"
#include "study/metrics.h"
#include "study/tune/robust_design.h"
#include "study/tune/tune_objective.h"

inline constexpr uint64_t Default_Tune_Seed = 1;
// The largest gain the settings file loads (its load clamps a gain to 999 where the boxes of
// P_Factor and I_Factor go up to 4999): a tuned gain always comes back from its file.
inline constexpr double Gain_File_Maximum = Gain_Load_Maximum;
// Settings evaluated by default: about 25 s on 15 processors for the benchmark sets with all
// three margins (9 computations each), see bench/tune_bench.cpp.
inline constexpr size_t Default_Tune_Budget = 600;
// The most settings a search evaluates (--budget): its records of them stay a few MB.
inline constexpr size_t Max_Tune_Budget = 100'000;

// Computes `points` (each a list of settings applied to a copy of `base`, which has Pid_On
// set) and returns their metrics, one per point in the same order (else the search throws
// std::logic_error). May compute them in parallel. Once the search's stop request is set it
// may give up part way and return no metrics at all: the search then ends, stopped.
using EvaluateBatch = std::function<std::vector<Metrics>(
    const ProcessState& base, const std::vector<std::vector<FieldSetting>>& points)>;

enum class TuneStage { Start, Scan, Global, Local };

struct TuneOptions {
    std::vector<Field> free = {Field::P_Factor, Field::I_Factor, Field::D_Factor};
    size_t budget = Default_Tune_Budget;          // settings evaluated at most
    std::chrono::duration<double> time_limit{0};  // 0: none
    uint64_t seed = Default_Tune_Seed;            // for the scan
    const std::atomic<bool>* stop = nullptr;      // seen before and after every evaluation
};

struct TuneCandidate {
    std::vector<FieldSetting> gains;  // the free gains in Field order (the start: the base state's values)
    CandidateScore score;
    double objective = 0;
    TuneStage stage = TuneStage::Start;
};

struct TuneResult {
    // Every setting evaluated, in order; [0] the start. Empty only when a stop request made
    // the evaluator give up on the start.
    std::vector<TuneCandidate> candidates;
    size_t best = 0;                 // by choose_best over all candidates
    std::vector<size_t> best_after;  // best_after[i]: the best of candidates 0..i
    size_t objective_calls = 0;      // calls of the search, repeats included
    bool time_limit_reached = false;
    bool stopped = false;
};

// After each evaluated setting (after the whole scan batch for the scan), with the result so far.
using TuneProgress = std::function<void(const TuneResult& so_far, size_t budget)>;

// The fewest settings the stages need with `free_count` = n free gains: the start, 2n for
// the scan, 2n + 1 for DIRECT-L's first round, n + 1 for Sbplx's first simplex: 5n + 3.
size_t minimum_tune_budget(size_t free_count);

// What is wrong with one option, in words that follow its name; nothing when it can be used.
// Free gains: none, a field that is not a gain, a gain given twice. Budget: below the
// minimum for the number of free gains. Time limit: negative or not a number.
std::optional<std::string> free_gains_problem(const std::vector<Field>& free);
std::optional<std::string> budget_problem(size_t budget, size_t free_count);
std::optional<std::string> time_limit_problem(double seconds);

// One line when the options cannot be used: the first of the problems above, after the
// option's name and value.
std::optional<std::string> check_tune_options(const TuneOptions& options);

// The search; the options are checked first (their error is returned as the text).
std::variant<TuneResult, std::string> tune_gains(const ProcessState& base, const RobustDesign& design,
                                                 const TuneOptions& options, const EvaluateBatch& evaluate,
                                                 const TuneProgress& progress = {});

// The base state with a candidate's setting: Pid_On set as its check box would, then the
// gains as typed. What a settings file of the tuned gains holds, and what the search computed.
void apply_candidate(ProcessState& ps, const TuneCandidate& candidate);
