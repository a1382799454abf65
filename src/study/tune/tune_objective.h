#pragma once
// What makes one setting of the gains better than another.
//
// The rule: first the worst-case stable width over the robustness design, under the
// condition that the operating point lies inside the stable range at every design point;
// among settings whose worst-case width is within one code of the best, the lowest
// worst-case noise at the operating point. A setting whose operating point saturates at
// some point is never preferred to one whose operating point does not.
//
// A setting whose controller never moves the actuator does not control the diameter at all:
// no set index can saturate, so it would win on width alone, and its noise is the start
// diameter carried down by the rule for an amplitude of exactly 0. Such a setting is idle and
// ranks below every one that controls: P_Factor and I_Factor both 0 (no term acts on the
// error), or a time response that keeps its first code at every design point (gains too weak
// to move a code against the plant's deviations).
//
// The rule compares with the best width of all settings looked at, so it chooses from a
// whole set (choose_best). The search itself needs one number per setting; objective_value
// gives one with the same tiers: the noise can make up for one code of width, never for two.

#include <cstddef>
#include <span>

#include "study/metrics.h"

// One setting's results over the design.
struct CandidateScore {
    int saturated_points = 0;  // design points whose operating point saturated
    int outside_points = 0;    // design points whose operating point lies outside the stable range
    double worst_width = 0;    // lowest stable_width over the design, codes
    double worst_noise = 0;    // highest noise_at_mark, mm; NaN when any point has none
    bool idle = false;         // see controller_idle and score_candidate
};

// No term of the controller acts on the diameter error with these gains.
inline bool controller_idle(double P_Factor, double I_Factor) { return P_Factor == 0 && I_Factor == 0; }

// The score of one setting from the metrics of its design points and its P_Factor and
// I_Factor. A point without a noise at the operating point (noise_at_mark nan) counts as
// saturated there; idle: controller_idle of the gains, or no point's response moved.
CandidateScore score_candidate(std::span<const Metrics> design_results, double P_Factor, double I_Factor);

// 0: the operating point inside the stable range everywhere; 1: outside somewhere, but
// saturated nowhere; 2: saturated somewhere; 3: idle.
int candidate_tier(const CandidateScore& score);

// The number the search minimises. Tier 0: -worst_width + 1.5 * n / (n + noise_scale), the
// noise term in [0, 1.5) (1.5 for noise that is not a number). Tier 1 lies above every tier-0 value
// and falls with fewer points outside, then with width; tier 2 above every tier-1 value and
// falls with fewer saturated points, then with width; tier 3 above all. `noise_scale` (mm, > 0) sets where
// the noise term reaches one half; `design_size` is the number of design points.
double objective_value(const CandidateScore& score, double noise_scale, size_t design_size);

// The index of the best of `scores` by the rule above. Tier 0: W = the best worst-case
// width; of those with a width of at least W - 1, the lowest noise (NaN the highest), then
// the widest, then the first. Without any in tier 0, tier 1: fewest points outside, then
// widest, then lowest noise, then first; without any in tier 1: fewest saturated points,
// then fewest outside, then widest, then first; when all are idle, the first. `scores` must
// not be empty.
size_t choose_best(std::span<const CandidateScore> scores);
