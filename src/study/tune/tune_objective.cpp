#include "study/tune/tune_objective.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Above every width (at most 4096 codes) plus the noise term, so that tiers never overlap.
constexpr double Tier_Step = 8192;
constexpr double Widest = 4096;
// More than one code, less than two: one code narrower and much quieter scores better, two
// codes narrower never do.
constexpr double Noise_Weight = 1.5;

// NaN as the highest noise.
double noise_key(double noise) { return std::isnan(noise) ? std::numeric_limits<double>::infinity() : noise; }

// a ranks before b within tier 0, both within one code of the best width.
bool quieter(const CandidateScore& a, const CandidateScore& b)
{
    if (noise_key(a.worst_noise) != noise_key(b.worst_noise)) {
        return noise_key(a.worst_noise) < noise_key(b.worst_noise);
    }
    return a.worst_width > b.worst_width;
}

// a ranks before b within tier 1 or 2.
bool less_bad(const CandidateScore& a, const CandidateScore& b)
{
    if (a.saturated_points != b.saturated_points) {
        return a.saturated_points < b.saturated_points;
    }
    if (a.outside_points != b.outside_points) {
        return a.outside_points < b.outside_points;
    }
    if (a.worst_width != b.worst_width) {
        return a.worst_width > b.worst_width;
    }
    return noise_key(a.worst_noise) < noise_key(b.worst_noise);
}

}  // namespace

CandidateScore score_candidate(std::span<const Metrics> design_results, double P_Factor, double I_Factor)
{
    CandidateScore s;
    s.worst_width = std::numeric_limits<double>::infinity();
    s.worst_noise = 0;
    s.idle = true;  // until a point's response moves
    for (const Metrics& m : design_results) {
        const double noise = m[Metric::noise_at_mark];
        s.idle = s.idle && m[Metric::response_moved] == 0;
        s.saturated_points += std::isnan(noise) ? 1 : 0;
        s.outside_points += m[Metric::mark_in_range] == 1 ? 0 : 1;
        s.worst_width = std::min(s.worst_width, m[Metric::stable_width]);
        if (std::isnan(noise) || std::isnan(s.worst_noise)) {
            s.worst_noise = std::nan("");
        } else {
            s.worst_noise = std::max(s.worst_noise, noise);
        }
    }
    s.idle = s.idle || controller_idle(P_Factor, I_Factor);
    return s;
}

int candidate_tier(const CandidateScore& score)
{
    if (score.idle) {
        return 3;
    }
    if (score.saturated_points > 0) {
        return 2;
    }
    return score.outside_points > 0 ? 1 : 0;
}

double objective_value(const CandidateScore& score, double noise_scale, size_t design_size)
{
    switch (candidate_tier(score)) {
    case 0: {
        const double n = score.worst_noise;
        const double noise_term = Noise_Weight * (std::isnan(n) ? 1 : n / (n + noise_scale));
        return -score.worst_width + noise_term;
    }
    case 1:
        return Tier_Step * score.outside_points + (Widest - score.worst_width);
    case 2:
        return Tier_Step * static_cast<double>(design_size + 1) + Tier_Step * score.saturated_points +
               (Widest - score.worst_width);
    default:
        return Tier_Step * static_cast<double>(2 * design_size + 3);
    }
}

size_t choose_best(std::span<const CandidateScore> scores)
{
    int best_tier = 3;
    for (const CandidateScore& s : scores) {
        best_tier = std::min(best_tier, candidate_tier(s));
    }
    size_t best = scores.size();
    if (best_tier == 0) {
        double widest = -1;
        for (const CandidateScore& s : scores) {
            if (candidate_tier(s) == 0) {
                widest = std::max(widest, s.worst_width);
            }
        }
        for (size_t i = 0; i < scores.size(); ++i) {
            const CandidateScore& s = scores[i];
            if (candidate_tier(s) == 0 && s.worst_width >= widest - 1 &&
                (best == scores.size() || quieter(s, scores[best]))) {
                best = i;
            }
        }
        return best;
    }
    if (best_tier == 3) {
        return 0;
    }
    for (size_t i = 0; i < scores.size(); ++i) {
        if (candidate_tier(scores[i]) == best_tier &&
            (best == scores.size() || less_bad(scores[i], scores[best]))) {
            best = i;
        }
    }
    return best;
}
