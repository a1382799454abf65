#include "study/fit/fit_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dc::fit {

using dc::study::BatchEngine;

using dc::model::ProcessState;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int Stencil_Points = 5;  // per deviation, centred
// Grid points each side of a start that a profile's point scans across the valley, per
// deviation it moves (more than a neighbour's spacing times the steepest valley), and what its
// refinement may add.
constexpr int Profile_Scan = 12;
constexpr size_t Profile_Refinement = 30;
// Passes that hand each profile point's others to its neighbours, at most.
constexpr int Profile_Passes = 3;
constexpr double Prediction_Damping = 0.01;

// Where the others' best lies with deviation `i` at `value`, by the quadratic around the best
// point: the best point moved along the valley. The best point's values where the quadratic
// says nothing.
Deviations predicted(const Deviations& best, size_t i, double value, const Matrix& hessian,
                     const std::vector<size_t>& analysed, const std::vector<size_t>& others)
{
    Deviations d = best;
    d[i] = value;
    if (hessian.empty() || others.empty()) {
        return d;
    }
    const auto position = [&](size_t deviation) {
        return static_cast<size_t>(std::find(analysed.begin(), analysed.end(), deviation) - analysed.begin());
    };
    Matrix h(others.size(), std::vector<double>(others.size()));
    std::vector<double> right(others.size());
    double largest = 0;
    for (size_t a = 0; a < others.size(); ++a) {
        for (size_t b = 0; b < others.size(); ++b) {
            h[a][b] = hessian[position(others[a])][position(others[b])];
        }
        largest = std::max(largest, std::fabs(h[a][a]));
        right[a] = -hessian[position(others[a])][position(i)] * (value - best[i]);
    }
    // Along a valley the others could move in many ways alike; a little damping takes the
    // smallest move.
    for (size_t a = 0; a < others.size(); ++a) {
        h[a][a] += Prediction_Damping * largest;
    }
    std::vector<double> x;
    if (!solve_linear(h, right, x)) {
        return d;
    }
    for (size_t a = 0; a < others.size(); ++a) {
        if (std::isfinite(x[a])) {
            d[others[a]] = std::clamp(best[others[a]] + x[a], -25.0, 25.0);
        }
    }
    return d;
}

// The lowest of the grid points that scan(j, centre, reach) evaluated.
GridPoint lowest_along(TaskSearch& task, size_t j, const GridPoint& centre, int reach)
{
    GridPoint lowest = centre;
    double lowest_value = task.value(centre);
    for (int k = -reach; k <= reach; ++k) {
        GridPoint g = centre;
        g[j] = std::clamp(centre[j] + k, -Box_Tenths, Box_Tenths);
        const double v = task.value(g);  // seen already: costs nothing
        if (v < lowest_value) {
            lowest_value = v;
            lowest = g;
        }
    }
    return lowest;
}

size_t lowest_point(const FitProfile& profile)
{
    size_t lowest = 0;
    for (size_t m = 0; m < profile.objective.size(); ++m) {
        if (profile.objective[m] < profile.objective[lowest]) {
            lowest = m;
        }
    }
    return lowest;
}

}  // namespace

Quadratic stencil_quadratic(BatchEngine& engine, SearchShared& shared, const std::vector<size_t>& moved,
                            const Deviations& centre, size_t& evaluations)
{
    const size_t n = moved.size();
    size_t count = 1;
    for (size_t j = 0; j < n; ++j) {
        count *= Stencil_Points;
    }
    std::vector<Deviations> points;
    std::vector<std::vector<double>> offsets;
    for (size_t m = 0; m < count; ++m) {
        Deviations d = centre;
        std::vector<double> offset(n);
        size_t rest = m;
        for (size_t j = 0; j < n; ++j) {
            const int k = static_cast<int>(rest % Stencil_Points) - Stencil_Points / 2;
            rest /= Stencil_Points;
            d[moved[j]] = std::clamp(centre[moved[j]] + k * Profile_Step, -25.0, 25.0);
            offset[j] = d[moved[j]] - centre[moved[j]];
        }
        points.push_back(d);
        offsets.push_back(offset);
    }
    const std::vector<double> values = evaluate_all(engine, shared, points);
    evaluations += points.size();
    for (const double v : values) {
        if (!std::isfinite(v)) {
            return {};
        }
    }
    return quadratic_fit(offsets, values);
}

std::vector<double> profile_values(double lower, double upper, double step)
{
    const int first = static_cast<int>(std::lround(lower * 10));
    const int last = static_cast<int>(std::lround(upper * 10));
    const int stride = std::max(1, static_cast<int>(std::lround(step * 10)));
    std::vector<double> values;
    for (int tenths = first; tenths <= last; tenths += stride) {
        values.push_back(tenths == 0 ? 0.0 : tenths / 10.0);
    }
    return values;
}

std::vector<FitProfile> compute_profiles(BatchEngine& engine, SearchShared& shared, const SearchSpace& fitted,
                                         const std::vector<ProfileRequest>& requests, const Deviations& best,
                                         const Quadratic& around, const std::vector<size_t>& analysed,
                                         size_t& evaluations)
{
    struct Work {
        SearchSpace others;
        size_t budget = 0;
    };
    std::vector<FitProfile> profiles(requests.size());
    std::vector<Work> work(requests.size());
    std::vector<std::pair<size_t, size_t>> points;  // (profile, value) of each task
    for (size_t r = 0; r < requests.size(); ++r) {
        const size_t i = requests[r].deviation;
        FitProfile& profile = profiles[r];
        profile.field = Deviation_Fields[i];
        profile.values = requests[r].values;
        work[r].others = fitted;
        auto& moved = work[r].others.moved;
        moved.erase(std::remove(moved.begin(), moved.end(), i), moved.end());
        for (const size_t j : moved) {
            profile.moved[j] = true;
        }
        work[r].budget = 2 + moved.size() * (2 * Profile_Scan + 1) * 2 + Profile_Refinement;
        profile.objective.assign(profile.values.size(), Inf);
        profile.at.assign(profile.values.size(), best);
        for (size_t m = 0; m < profile.values.size(); ++m) {
            points.emplace_back(r, m);
        }
    }
    std::vector<size_t> used(points.size(), 0);
    // Searches task k's point from the given starts (the others' values); keeps what is better.
    const auto search_point = [&](size_t k, ProcessState& scratch, const std::vector<Deviations>& starts) {
        const auto [r, m] = points[k];
        const size_t i = requests[r].deviation;
        FitProfile& profile = profiles[r];
        SearchSpace space = work[r].others;
        space.start = best;
        space.start[i] = profile.values[m];
        TaskSearch task(shared, space, scratch, work[r].budget);
        if (space.moved.empty()) {
            task.value({});
        } else {
            // Across the valley the objective is steep and rugged: the grid points along each
            // deviation from every start, then the descent and a refinement.
            for (Deviations start : starts) {
                start[i] = profile.values[m];
                GridPoint centre = space.grid_of(start);
                for (size_t j = 0; j < space.moved.size(); ++j) {
                    task.scan(j, centre, Profile_Scan);
                    centre = lowest_along(task, j, centre, Profile_Scan);
                }
            }
            task.descend();
            task.refine(task.best());
        }
        used[k] += task.evaluations();
        if (shared.halted) {
            profile.objective[m] = NaN;
        } else if (!(task.best_value() >= profile.objective[m])) {
            profile.objective[m] = task.best_value();
            profile.at[m] = space.deviations_at(task.best());
            return true;
        }
        return false;
    };
    // All profiles' points side by side, so that the cores stay busy to the end of each round.
    engine.run(points.size(), [&](size_t k, ProcessState& scratch) {
        const auto [r, m] = points[k];
        const size_t i = requests[r].deviation;
        search_point(
            k, scratch,
            {predicted(best, i, profiles[r].values[m], around.hessian, analysed, work[r].others.moved),
             best});
    });
    // Along a long valley one point's others may be found where its neighbour's are: pass what
    // each point found to its neighbours while that improves any point of its profile.
    std::vector<char> active(requests.size(), 0);
    for (size_t r = 0; r < requests.size(); ++r) {
        active[r] = work[r].others.moved.empty() ? 0 : 1;
    }
    for (int pass = 0; pass < Profile_Passes && !shared.halted; ++pass) {
        std::vector<size_t> tasks;
        for (size_t k = 0; k < points.size(); ++k) {
            if (active[points[k].first] != 0) {
                tasks.push_back(k);
            }
        }
        if (tasks.empty()) {
            break;
        }
        std::vector<std::vector<Deviations>> found(requests.size());
        for (size_t r = 0; r < requests.size(); ++r) {
            found[r] = profiles[r].at;
        }
        std::vector<char> improved(tasks.size(), 0);
        engine.run(tasks.size(), [&](size_t t, ProcessState& scratch) {
            const auto [r, m] = points[tasks[t]];
            std::vector<Deviations> starts;
            if (m > 0) {
                starts.push_back(found[r][m - 1]);
            }
            if (m + 1 < found[r].size()) {
                starts.push_back(found[r][m + 1]);
            }
            improved[t] = search_point(tasks[t], scratch, starts) ? 1 : 0;
        });
        std::fill(active.begin(), active.end(), 0);
        for (size_t t = 0; t < tasks.size(); ++t) {
            active[points[tasks[t]].first] |= improved[t];
        }
    }
    for (const size_t u : used) {
        evaluations += u;
    }
    return profiles;
}

std::vector<size_t> profile_window(const FitProfile& profile, size_t reach)
{
    // The lowest point may be the one grid point whose codes match the record's step for step,
    // lower than the smooth rise by the jumps between codes that every other point shows.
    const size_t lowest = lowest_point(profile);
    std::vector<size_t> window;
    const size_t first = lowest >= reach ? lowest - reach : 0;
    const size_t last = std::min<size_t>(lowest + reach, profile.values.size() - 1);
    for (size_t m = first; m <= last; ++m) {
        bool at_edge = false;
        for (size_t d = 0; d < 3; ++d) {
            at_edge = at_edge || (profile.moved[d] && std::fabs(profile.at[m][d]) >= 25);
        }
        if (m != lowest && !at_edge && std::isfinite(profile.objective[m])) {
            window.push_back(m);
        }
    }
    return window;
}

void analyse_profile(FitProfile& profile, double variance)
{
    profile.best = profile.values[lowest_point(profile)];
    profile.sigma = Inf;
    profile.slopes = {};
    // The narrowest window, from Profile_Window points each side on, doubled, in which the
    // parabola rises significantly.
    std::vector<size_t> window;
    Quadratic q;
    for (size_t reach = Profile_Window;; reach *= 2) {
        window = profile_window(profile, reach);
        std::vector<std::vector<double>> offsets;
        std::vector<double> values;
        for (const size_t m : window) {
            offsets.push_back({profile.values[m] - profile.best});
            values.push_back(profile.objective[m]);
        }
        q = window.size() >= 4 ? quadratic_fit(offsets, values) : Quadratic{};
        const bool rises =
            !q.hessian.empty() && q.hessian[0][0] > Curvature_Significance * q.hessian_error[0][0];
        if (rises) {
            profile.sigma = std::sqrt(2 * (variance + q.scatter) / q.hessian[0][0]);
            break;
        }
        if (reach >= profile.values.size()) {
            break;
        }
    }
    if (window.size() < 2) {
        return;
    }
    // Least-squares slope of each deviation against this one.
    double sx = 0;
    double sxx = 0;
    for (const size_t m : window) {
        const double x = profile.values[m] - profile.best;
        sx += x;
        sxx += x * x;
    }
    const double n = static_cast<double>(window.size());
    const double denominator = sxx - sx * sx / n;
    for (size_t d = 0; d < 3; ++d) {
        double sy = 0;
        double sxy = 0;
        for (const size_t m : window) {
            sy += profile.at[m][d];
            sxy += (profile.values[m] - profile.best) * profile.at[m][d];
        }
        profile.slopes[d] = denominator > 0 ? (sxy - sx * sy / n) / denominator : 0;
    }
}

}  // namespace dc::fit
