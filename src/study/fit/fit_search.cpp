/*
 * Searches the deviations for the least objective on a grid of tenths, in two parallel stages. The
 * first runs a global optimiser in each of a fixed set of sub-boxes; their distinct best points
 * are ranked, and the leading ones start local searches over the whole range, each ending in a
 * neighbour-by-neighbour descent. Each task keeps its own record of visited points and its own
 * best, while computed values, the evaluation count and the halt flag are shared. Tasks write
 * their results only to their own slot, and the slots are merged after the stage has finished.
 */
#include "study/fit/fit_search.h"

#include <algorithm>
#include <cmath>
#include <nlopt.hpp>

namespace dc::fit {

using dc::study::BatchEngine;

using dc::model::ProcessState;

namespace {

constexpr size_t Local_Starts = 12;
constexpr double Local_Initial_Step = 1.0;  // percentage points
// Shares of the budget: the global stage, then the local one.
constexpr double Global_Share = 0.7;

// The sub-boxes of the global stage: each moved deviation's range cut into equal parts, a number
// fixed by the dimension so that the result does not depend on the number of cores (and large
// enough that the last round of tasks leaves few cores idle).
std::vector<std::pair<std::vector<double>, std::vector<double>>> sub_boxes(size_t n)
{
    // This makes 36, 6 x 6 = 36 or 4 x 4 x 4 = 64 boxes for one, two or three moved deviations.
    const int parts = n == 1 ? 36 : n == 2 ? 6 : 4;
    size_t count = 1;
    for (size_t j = 0; j < n; ++j) {
        count *= static_cast<size_t>(parts);
    }
    const double width = 50.0 / parts;
    std::vector<std::pair<std::vector<double>, std::vector<double>>> boxes;
    for (size_t b = 0; b < count; ++b) {
        std::vector<double> lower(n);
        std::vector<double> upper(n);
        // The box number is read as digits in base `parts`, one per deviation. With two
        // deviations, box 8 has the digits 2 and 1, so its lower corner is about (-8.33, -16.67)
        // and its width 8.33.
        size_t rest = b;
        for (size_t j = 0; j < n; ++j) {
            const auto part = static_cast<double>(rest % static_cast<size_t>(parts));
            rest /= static_cast<size_t>(parts);
            lower[j] = -25 + part * width;
            upper[j] = lower[j] + width;
        }
        boxes.emplace_back(lower, upper);
    }
    return boxes;
}

}  // namespace

Deviations SearchSpace::deviations_at(const GridPoint& g) const
{
    // Deviations that are not moved keep their value from start.
    Deviations d = start;
    for (size_t j = 0; j < moved.size(); ++j) {
        d[moved[j]] = g[j] == 0 ? 0.0 : g[j] / 10.0;  // the double a box holds for that decimal
    }
    return d;
}

GridPoint SearchSpace::grid_point(const double* x) const
{
    // Entries beyond the moved deviations stay zero, so the same position always gives the same
    // key and compares equal.
    GridPoint g{};
    for (size_t j = 0; j < moved.size(); ++j) {
        g[j] = std::clamp(static_cast<int>(std::lround(x[j] * 10)), -Box_Tenths, Box_Tenths);
    }
    return g;
}

GridPoint SearchSpace::grid_of(const Deviations& d) const
{
    GridPoint g{};
    for (size_t j = 0; j < moved.size(); ++j) {
        g[j] = std::clamp(static_cast<int>(std::lround(d[moved[j]] * 10)), -Box_Tenths, Box_Tenths);
    }
    return g;
}

bool SearchShared::halt_now()
{
    // The flag is sticky: once a stop request or the time limit has set it, later calls return
    // true as well. A time limit of zero means none.
    if ((stop != nullptr && stop->load(std::memory_order_relaxed)) ||
        (time_limit.count() > 0 && std::chrono::steady_clock::now() - started > time_limit)) {
        halted = true;
    }
    return halted;
}

double SearchShared::total(const Deviations& deviations, ProcessState& scratch)
{
    // Two tasks that miss the same point at the same moment both compute it, and both computations
    // are counted. That costs time but does not change the value.
    if (const std::optional<double> known = memory.find(deviations)) {
        return *known;
    }
    const double value = objective.sums(deviations, scratch).total;
    computed.fetch_add(1, std::memory_order_relaxed);
    memory.keep(deviations, value);
    return value;
}

TaskSearch::TaskSearch(SearchShared& shared, SearchSpace space, ProcessState& scratch, size_t budget)
    : shared_(shared), space_(std::move(space)), scratch_(scratch), budget_(budget)
{
}

double TaskSearch::value(const GridPoint& g)
{
    const auto found = seen_.find(g);
    if (found != seen_.end()) {
        return found->second;
    }
    const double v = shared_.total(space_.deviations_at(g), scratch_);
    seen_.emplace(g, v);
    // Ties go to the smaller grid point, so the best does not depend on the order in which equal
    // points were visited.
    if (v < best_value_ || (v == best_value_ && g < best_)) {
        best_value_ = v;
        best_ = g;
    }
    return v;
}

// The budget counts the points this task has visited, including those whose value came from the
// shared memory. How far a task gets therefore does not depend on what other tasks happened to
// compute first.
bool TaskSearch::exhausted() { return seen_.size() >= budget_ || shared_.halt_now(); }

double TaskSearch::nlopt_objective(unsigned, const double* x, double*, void* data)
{
    auto& task = *static_cast<TaskSearch*>(data);
    if (task.exhausted()) {
        // NLopt answers force_stop by throwing forced_stop from optimize, which run_nlopt catches.
        // The value returned here only fills the call.
        static_cast<nlopt::opt*>(task.opt_)->force_stop();
        return HUGE_VAL;
    }
    const double v = task.value(task.space_.grid_point(x));
    return std::isfinite(v) ? v : HUGE_VAL;
}

void TaskSearch::run_nlopt(int algorithm, std::vector<double> x, const std::vector<double>& lower,
                           const std::vector<double>& upper, double step)
{
    nlopt::opt o(static_cast<nlopt::algorithm>(algorithm), static_cast<unsigned>(x.size()));
    // Lets the static callback reach the optimiser. It points to a local object, so it is cleared
    // once optimize is over.
    opt_ = &o;
    o.set_lower_bounds(lower);
    o.set_upper_bounds(upper);
    // NLopt counts repeats of a grid point too; the budget counts distinct points.
    o.set_maxeval(static_cast<int>(std::min<size_t>(budget_ * 20, 1 << 30)));
    if (step > 0) {
        o.set_initial_step(step);
        // Half a grid step: finer moves mostly round to a point already visited.
        o.set_xtol_abs(0.05);
    }
    o.set_min_objective(&TaskSearch::nlopt_objective, this);
    double v = 0;
    try {
        // The final x and v are not used, because value() has already recorded the best grid point
        // seen, even when optimize ends by an exception.
        o.optimize(x, v);
    } catch (const nlopt::forced_stop&) {
        // the budget is spent or the search halted
    } catch (const nlopt::roundoff_limited&) {
        // as good as NLopt gets on a step function
    }
    opt_ = nullptr;
}

void TaskSearch::global(const std::vector<double>& lower, const std::vector<double>& upper)
{
    std::vector<double> x(lower.size());
    for (size_t j = 0; j < x.size(); ++j) {
        x[j] = (lower[j] + upper[j]) / 2;
    }
    run_nlopt(nlopt::GN_DIRECT_L, x, lower, upper, 0);
}

void TaskSearch::refine(const GridPoint& from)
{
    const size_t n = space_.moved.size();
    std::vector<double> x(n);
    for (size_t j = 0; j < n; ++j) {
        x[j] = from[j] / 10.0;
    }
    // Evaluated first, without asking exhausted(), so that descend has a best point to start from
    // even if the budget or a halt ends NLopt at once.
    value(from);
    run_nlopt(nlopt::LN_SBPLX, x, std::vector<double>(n, -25.0), std::vector<double>(n, 25.0),
              Local_Initial_Step);
    descend();
}

void TaskSearch::scan(size_t j, const GridPoint& centre, int reach)
{
    for (int k = -reach; k <= reach && !exhausted(); ++k) {
        GridPoint g = centre;
        // Beyond the edge of the box the clamp repeats the edge point, which is answered from
        // seen_ and costs no budget.
        g[j] = std::clamp(centre[j] + k, -Box_Tenths, Box_Tenths);
        value(g);
    }
}

void TaskSearch::descend()
{
    const size_t n = space_.moved.size();
    int neighbours = 1;
    for (size_t j = 0; j < n; ++j) {
        neighbours *= 3;
    }
    for (;;) {
        // Copied because value() may move best_ during the round, while the neighbours must all be
        // taken around one centre.
        const GridPoint centre = best_;
        const double centre_value = best_value_;
        for (int m = 0; m < neighbours; ++m) {
            if (exhausted()) {
                return;
            }
            GridPoint g = centre;
            int rest = m;
            for (size_t j = 0; j < n; ++j) {
                // Each base-3 digit of m shifts one deviation by -1, 0 or +1 tenth. With two
                // deviations, m = 5 has the digits 2 and 1 and gives the shifts +1 and 0.
                g[j] = std::clamp(g[j] + rest % 3 - 1, -Box_Tenths, Box_Tenths);
                rest /= 3;
            }
            value(g);
        }
        // Another round needs a strictly lower value, so the descent cannot wander about a plateau
        // of equal values and must come to an end.
        if (!(best_value_ < centre_value)) {
            return;
        }
    }
}

bool better(const SearchOutcome& a, const SearchOutcome& b)
{
    return a.value < b.value || (a.value == b.value && a.best < b.best);
}

SearchOutcome search_grid(BatchEngine& engine, SearchShared& shared, const SearchSpace& space, size_t budget)
{
    const size_t n = space.moved.size();
    const auto boxes = sub_boxes(n);
    // A budget of 10000 with two moved deviations gives 7000 / 36 = 194 points per box. The floor
    // of 2n + 1 applies to small budgets, whose total can then be exceeded.
    const size_t global_budget = std::max<size_t>(
        static_cast<size_t>(static_cast<double>(budget) * Global_Share) / boxes.size(), 2 * n + 1);
    std::vector<SearchOutcome> global(boxes.size());
    engine.run(boxes.size(), [&](size_t b, ProcessState& scratch) {
        TaskSearch task(shared, space, scratch, global_budget);
        task.global(boxes[b].first, boxes[b].second);
        global[b] = {task.best(), task.best_value(), task.evaluations()};
    });

    std::vector<SearchOutcome> ranked = global;
    std::sort(ranked.begin(), ranked.end(), better);
    // Boxes that touch can round to the same grid point. Equal points have equal values, so the
    // sort puts them side by side, as std::unique requires; without this, local starts would be
    // spent on duplicates.
    ranked.erase(std::unique(ranked.begin(), ranked.end(),
                             [](const SearchOutcome& a, const SearchOutcome& b) { return a.best == b.best; }),
                 ranked.end());
    const size_t starts = std::min(Local_Starts, ranked.size());
    // With the same 10000 and 12 starts, each local search gets 3000 / 12 = 250 points.
    const size_t local_budget = std::max<size_t>(
        static_cast<size_t>(static_cast<double>(budget) * (1 - Global_Share)) / std::max<size_t>(starts, 1),
        4 * n + 1);
    std::vector<SearchOutcome> local(starts);
    engine.run(starts, [&](size_t s, ProcessState& scratch) {
        TaskSearch task(shared, space, scratch, local_budget);
        task.refine(ranked[s].best);
        local[s] = {task.best(), task.best_value(), task.evaluations()};
    });

    SearchOutcome best;
    for (const std::vector<SearchOutcome>* stage : {&global, &local}) {
        for (const SearchOutcome& t : *stage) {
            best.evaluations += t.evaluations;
            if (better(t, best)) {
                best.best = t.best;
                best.value = t.value;
            }
        }
    }
    return best;
}

std::vector<double> evaluate_all(BatchEngine& engine, SearchShared& shared,
                                 const std::vector<Deviations>& points)
{
    // Points skipped after a halt stay NaN, which tells the caller that they were not evaluated.
    std::vector<double> values(points.size(), std::numeric_limits<double>::quiet_NaN());
    engine.run(points.size(), [&](size_t i, ProcessState& scratch) {
        if (!shared.halt_now()) {
            values[i] = shared.total(points[i], scratch);
        }
    });
    return values;
}

}  // namespace dc::fit
