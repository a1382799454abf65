#pragma once
// What makes one setting of the gains better than another: requirements first, then ranking.
//
// A setting is acceptable when, at every plant of the design:
// - the operating point lies inside the stable range and does not saturate;
// - |final_offset| is at most the offset tolerance (default: that plant's code_step_at_mark,
//   the finest offset whole codes allow);
// - the response settles into the band (settling_step) within the settling limit;
// - the overshoot stays within its limit (default: none);
// - and the controller acts: P_Factor or I_Factor is not 0, and the time response moves a code
//   at some plant (a controller that never moves does not control, and it would win on width
//   alone because nothing can saturate).
// Acceptable settings rank by the worst case of the ranking metric (stable_width by default,
// or quiet_width), then by the lowest worst-case oscillation_at_mark, then by the lowest
// worst-case iae. Every setting that is not acceptable ranks below every acceptable one, by
// how far it misses the requirements (the shortfall, below), then by the same keys; an idle
// controller ranks last.
//
// The shortfall sums, over the plants and the requirements, x / (1 + x) of each relative
// excess x: |offset| over the tolerance, settling step over the limit (one that never settles
// counts the whole run plus its final distance from the band in band widths), overshoot over
// its limit; an operating point outside the range or saturated counts 1 each. Each term lies
// in [0, 1), so a large miss at one plant never hides a miss at another, and the search is
// led towards the requirements from any side.

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "study/metrics.h"

namespace dc::tune {

inline constexpr double Default_Settle_Steps = 50;

struct TuneRequirements {
    dc::study::MetricOptions metrics;  // the band and the quiet range's tolerance the metrics use
    // mm; NaN: each plant's own code_step_at_mark.
    double offset_tolerance = std::numeric_limits<double>::quiet_NaN();
    // Steps; infinity: no limit on the settling (the response must still end in the band).
    double settle_steps = Default_Settle_Steps;
    // mm; infinity: no limit.
    double max_overshoot = std::numeric_limits<double>::infinity();
    dc::study::Metric rank_by = dc::study::Metric::stable_width;  // stable_width or quiet_width
};

// What is wrong with the requirements, in words that follow the option's name; nothing when
// they can be used.
std::optional<std::string> band_problem(double percent);
std::optional<std::string> noise_tolerance_problem(double mm);
std::optional<std::string> offset_tolerance_problem(double mm);
std::optional<std::string> settle_problem(double steps);
std::optional<std::string> max_overshoot_problem(double mm);
std::optional<std::string> rank_by_problem(dc::study::Metric metric);
// The first problem, after the option's name and value.
std::optional<std::string> check_requirements(const TuneRequirements& requirements);

// One setting's results over the design.
struct CandidateScore {
    int saturated_points = 0;  // plants whose operating point saturated
    int outside_points = 0;    // plants whose operating point lies outside the stable range
    int offset_misses = 0;     // plants beyond the offset tolerance
    int settling_misses = 0;   // plants that do not settle within the limit
    int overshoot_misses = 0;  // plants beyond the overshoot limit
    bool idle = false;         // see controller_idle and score_candidate
    bool acceptable = false;   // every requirement met at every plant
    // Every requirement but the settling limit met: the front's settings.
    bool acceptable_but_settling = false;
    double shortfall = 0;  // 0 exactly when acceptable (idle aside)

    double worst_rank = 0;         // the ranking metric's lowest value over the design
    double worst_width = 0;        // lowest stable_width
    double worst_quiet_width = 0;  // lowest quiet_width
    double worst_noise = 0;        // highest noise_at_mark; NaN when a plant has none
    double worst_oscillation = 0;  // highest oscillation_at_mark; NaN when a plant has none
    double worst_offset = 0;       // the final_offset of largest magnitude, with its sign
    double worst_settling = 0;     // highest settling_step; infinity when a plant never settles
    double worst_overshoot = 0;    // highest overshoot
    double worst_iae = 0;          // highest iae
};

// No term of the controller acts on the diameter error with these gains.
inline bool controller_idle(double P_Factor, double I_Factor) { return P_Factor == 0 && I_Factor == 0; }

// The score of one setting from the metrics of its plants (computed with
// requirements.metrics) and its P_Factor and I_Factor. A plant without an oscillation at the
// operating point (NaN) counts as saturated there. Idle: controller_idle of the gains, or no
// plant's response moved.
CandidateScore score_candidate(std::span<const dc::study::Metrics> design_results, double P_Factor,
                               double I_Factor, const TuneRequirements& requirements);

// a ranks strictly before b by the rule above.
bool ranks_before(const CandidateScore& a, const CandidateScore& b);
// a ranks strictly before b by the ranking keys alone (worst rank, oscillation, iae), as two
// acceptable settings do.
bool better_keys(const CandidateScore& a, const CandidateScore& b);

// The index of the best of `scores` (the first among equals); `scores` must not be empty.
size_t choose_best(std::span<const CandidateScore> scores);

// The setting would be acceptable with the settling limit `settle_steps` (infinity: none)
// in place of the one it was scored with: the front's test.
bool settles_within(const CandidateScore& score, double settle_steps);

}  // namespace dc::tune
