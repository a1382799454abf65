/*
 * Checks the tuning requirements and turns the metrics of one setting into a score that can be
 * ordered. check_requirements runs the single checks in turn and stops at the first problem.
 * score_candidate folds the plants' metrics into miss counts, a shortfall and worst cases in one
 * pass. ranks_before and better_keys then compare two such scores through compare_keys, and
 * choose_best and settles_within build on the result. Nothing is kept between calls, so a score
 * depends on the arguments alone.
 */
#include "study/tune/tune_objective.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace dc::tune {

using dc::study::Metric;
using dc::study::metric_info;
using dc::study::Metrics;

using dc::model::Full_Scale;

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// NaN as the highest value: a plant without the figure is the worst plant.
double high_key(double v) { return std::isnan(v) ? Infinity : v; }
// NaN as the lowest value.
double low_key(double v) { return std::isnan(v) ? -Infinity : v; }

// x / (1 + x) of the relative excess of `value` over `limit`; 0 within it.
double miss(double excess)
{
    // The negated test sends NaN to 0 as well, so callers test for NaN first and count it as a
    // full 1. An excess of 1 gives 0.5 and one of 3 gives 0.75; infinity is handled apart because
    // inf / inf would be NaN.
    if (!(excess > 0)) {
        return 0;
    }
    return std::isinf(excess) ? 1 : excess / (1 + excess);
}

std::string number(double v)
{
    char text[32];
    // to_chars writes no terminator, so the string is cut at written.ptr.
    const auto written = std::to_chars(text, text + sizeof text, v);
    return std::string(text, written.ptr);
}

// Higher worst rank, then lower oscillation, then lower iae; 0 when equal on all three.
int compare_keys(const CandidateScore& a, const CandidateScore& b)
{
    // The keys replace NaN before comparing. With raw NaN, != would be true and both orders would
    // report b first, so sorting by this would be inconsistent.
    if (low_key(a.worst_rank) != low_key(b.worst_rank)) {
        return low_key(a.worst_rank) > low_key(b.worst_rank) ? -1 : 1;
    }
    if (high_key(a.worst_oscillation) != high_key(b.worst_oscillation)) {
        return high_key(a.worst_oscillation) < high_key(b.worst_oscillation) ? -1 : 1;
    }
    if (high_key(a.worst_iae) != high_key(b.worst_iae)) {
        return high_key(a.worst_iae) < high_key(b.worst_iae) ? -1 : 1;
    }
    return 0;
}

}  // namespace

std::optional<std::string> band_problem(double percent)
{
    // NaN fails both comparisons and is rejected.
    if (percent > 0 && percent <= 100) {
        return std::nullopt;
    }
    return std::string("the band is a percentage of D_Ext above 0 and at most 100");
}

std::optional<std::string> noise_tolerance_problem(double mm)
{
    // NaN passes because it is a meaningful setting here, while infinity is refused.
    if (std::isnan(mm) || (mm >= 0 && std::isfinite(mm))) {
        return std::nullopt;
    }
    return std::string("the noise tolerance is 0 or more mm");
}

std::optional<std::string> offset_tolerance_problem(double mm)
{
    if (std::isnan(mm) || (mm >= 0 && std::isfinite(mm))) {
        return std::nullopt;
    }
    return std::string("the offset tolerance is 0 or more mm");
}

std::optional<std::string> settle_problem(double steps)
{
    // Positive infinity has to be let through first, since the range test below would refuse it.
    // The lower bound of 1 also keeps score_candidate from dividing by a zero limit.
    if (std::isinf(steps) && steps > 0) {
        return std::nullopt;
    }
    if (steps >= 1 && steps <= Full_Scale && steps == std::trunc(steps)) {
        return std::nullopt;
    }
    return std::string("the settling limit is a whole number of steps from 1 to 4095, or none");
}

std::optional<std::string> max_overshoot_problem(double mm)
{
    // Infinity passes here, unlike in the tolerance checks, and stands for no limit.
    if (mm >= 0 && !std::isnan(mm)) {
        return std::nullopt;
    }
    return std::string("the overshoot limit is 0 or more mm, or none");
}

std::optional<std::string> rank_by_problem(Metric metric)
{
    // score_candidate takes the lowest value over the plants as the worst, so a ranking metric has
    // to be one where higher is better.
    if (metric == Metric::stable_width || metric == Metric::quiet_width) {
        return std::nullopt;
    }
    return std::string("the settings rank by stable_width or quiet_width");
}

std::optional<std::string> check_requirements(const TuneRequirements& r)
{
    if (auto p = band_problem(r.metrics.band_percent)) {
        return "band " + number(r.metrics.band_percent) + ": " + *p;
    }
    if (auto p = noise_tolerance_problem(r.metrics.noise_tolerance)) {
        return "noise tolerance " + number(r.metrics.noise_tolerance) + ": " + *p;
    }
    if (auto p = offset_tolerance_problem(r.offset_tolerance)) {
        return "offset tolerance " + number(r.offset_tolerance) + ": " + *p;
    }
    if (auto p = settle_problem(r.settle_steps)) {
        return "settling limit " + number(r.settle_steps) + ": " + *p;
    }
    if (auto p = max_overshoot_problem(r.max_overshoot)) {
        return "overshoot limit " + number(r.max_overshoot) + ": " + *p;
    }
    if (auto p = rank_by_problem(r.rank_by)) {
        return "rank by " + std::string(metric_info(r.rank_by).name) + ": " + *p;
    }
    return std::nullopt;
}

CandidateScore score_candidate(std::span<const Metrics> design_results, double P_Factor, double I_Factor,
                               const TuneRequirements& requirements)
{
    CandidateScore s;
    // Infinity lets the first plant's value win each std::min below.
    s.worst_rank = Infinity;
    s.worst_width = Infinity;
    s.worst_quiet_width = Infinity;
    s.idle = true;  // until a plant's response moves
    double shortfall_but_settling = 0;
    double settling_shortfall = 0;
    for (const Metrics& m : design_results) {
        s.idle = s.idle && m[Metric::response_moved] == 0;
        const bool saturated =
            std::isnan(m[Metric::oscillation_at_mark]) || std::isnan(m[Metric::noise_at_mark]);
        // Testing for != 1 also counts a NaN flag as outside. A plant that is both saturated and
        // outside adds 2 to the shortfall.
        const bool outside = m[Metric::mark_in_range] != 1;
        s.saturated_points += saturated ? 1 : 0;
        s.outside_points += outside ? 1 : 0;
        shortfall_but_settling += (saturated ? 1 : 0) + (outside ? 1 : 0);

        const double step = m[Metric::code_step_at_mark];
        const double tolerance =
            std::isnan(requirements.offset_tolerance) ? step : requirements.offset_tolerance;
        const double offset = m[Metric::final_offset];
        // With a tolerance of 0 the excess is measured in code steps instead, which avoids
        // dividing by zero: an offset of 0.2 with a step of 0.1 gives an excess of 2.
        const double offset_excess = (std::fabs(offset) - tolerance) / (tolerance > 0 ? tolerance : step);
        // A NaN offset fails this test and so counts as a miss.
        const bool offset_ok = std::fabs(offset) <= tolerance;
        s.offset_misses += offset_ok ? 0 : 1;
        shortfall_but_settling += offset_ok ? 0 : (std::isnan(offset_excess) ? 1 : miss(offset_excess));

        const double limit = requirements.settle_steps;
        const double settling = m[Metric::settling_step];
        double settling_excess = 0;
        if (std::isnan(settling)) {
            // Never inside at the end: the whole run, and how far outside it ends.
            const double target = m[Metric::final_diameter] - offset;  // D_Ext
            const double band_width = target * (requirements.metrics.band_percent / 100);
            // Capping at Full_Scale keeps an infinite limit from producing inf / inf below. With a
            // limit of 50 and a Full_Scale of 4095 the first term is 4046 / 50 = 80.92, so never
            // settling weighs more than settling late.
            const double run = std::min(limit, double{Full_Scale});
            settling_excess =
                (Full_Scale + 1 - run) / run + std::max(0.0, (std::fabs(offset) - band_width) / band_width);
        } else if (settling > limit) {
            settling_excess = (settling - limit) / limit;
        }
        const bool settles = !std::isnan(settling) && settling <= limit;
        s.settling_misses += settles ? 0 : 1;
        settling_shortfall += settles ? 0 : (std::isnan(settling_excess) ? 1 : miss(settling_excess));

        const double overshoot = m[Metric::overshoot];
        const double overshoot_limit = requirements.max_overshoot;
        // A NaN overshoot fails even against an infinite limit, and its NaN excess then counts as
        // 1.
        const bool overshoot_ok = overshoot <= overshoot_limit;
        s.overshoot_misses += overshoot_ok ? 0 : 1;
        if (!overshoot_ok) {
            const double scale = overshoot_limit > 0 ? overshoot_limit : step;
            const double excess = (overshoot - overshoot_limit) / scale;
            shortfall_but_settling += std::isnan(excess) ? 1 : miss(excess);
        }

        // std::min would pass over a NaN in its second argument, so low_key turns it into the
        // lowest value first.
        s.worst_rank = std::min(s.worst_rank, low_key(m[requirements.rank_by]));
        s.worst_width = std::min(s.worst_width, m[Metric::stable_width]);
        s.worst_quiet_width = std::min(s.worst_quiet_width, m[Metric::quiet_width]);
        const auto highest = [](double& worst, double v) {
            // std::max(worst, v) would drop a NaN v. Here one NaN makes the worst case NaN for
            // good.
            worst = (std::isnan(v) || std::isnan(worst)) ? std::nan("") : std::max(worst, v);
        };
        highest(s.worst_noise, m[Metric::noise_at_mark]);
        highest(s.worst_oscillation, m[Metric::oscillation_at_mark]);
        highest(s.worst_overshoot, overshoot);
        highest(s.worst_iae, m[Metric::iae]);
        // Negating <= lets a NaN offset replace the current one, and equal magnitudes keep the
        // earlier sign: 0.1, -0.3, 0.3 ends at -0.3.
        if (!std::isnan(s.worst_offset) && !(std::fabs(offset) <= std::fabs(s.worst_offset))) {
            s.worst_offset = offset;  // NaN stays once there
        }
        s.worst_settling = std::max(s.worst_settling, high_key(settling));
    }
    // Without plants the starting infinities would read as a perfect width.
    if (design_results.empty()) {
        s.worst_rank = s.worst_width = s.worst_quiet_width = 0;
    }
    s.idle = s.idle || controller_idle(P_Factor, I_Factor);
    s.shortfall = shortfall_but_settling + settling_shortfall;
    const bool all_but_settling = !s.idle && s.saturated_points == 0 && s.outside_points == 0 &&
                                  s.offset_misses == 0 && s.overshoot_misses == 0;
    // A finite worst_settling means that each plant settled at some step, however late.
    s.acceptable_but_settling = all_but_settling && std::isfinite(s.worst_settling);
    s.acceptable = all_but_settling && s.settling_misses == 0;
    return s;
}

bool ranks_before(const CandidateScore& a, const CandidateScore& b)
{
    // When just one of the two is idle, a goes first exactly if b is the idle one.
    if (a.idle != b.idle) {
        return b.idle;
    }
    if (a.acceptable != b.acceptable) {
        return a.acceptable;
    }
    // Both scores agree on acceptable here, so the shortfall is compared only between two settings
    // that miss something.
    if (!a.acceptable && high_key(a.shortfall) != high_key(b.shortfall)) {
        return high_key(a.shortfall) < high_key(b.shortfall);
    }
    return compare_keys(a, b) < 0;
}

bool better_keys(const CandidateScore& a, const CandidateScore& b) { return compare_keys(a, b) < 0; }

size_t choose_best(std::span<const CandidateScore> scores)
{
    size_t best = 0;
    for (size_t i = 1; i < scores.size(); ++i) {
        // The strict order keeps the earliest of equal scores.
        if (ranks_before(scores[i], scores[best])) {
            best = i;
        }
    }
    return best;
}

bool settles_within(const CandidateScore& score, double settle_steps)
{
    // No rescoring is needed: a worst_settling of 60 passes a limit of 100 and fails one of 50.
    return score.acceptable_but_settling && score.worst_settling <= settle_steps;
}

}  // namespace dc::tune
