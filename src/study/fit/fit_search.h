#pragma once
// The fit's search on the one-decimal grid of the deviations' boxes: the tasks' own searches
// (NLopt's methods and a descent over grid neighbours, each with its own memory and budget) and
// the stages that run many of them side by side on the batch engine.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <limits>
#include <map>
#include <vector>

#include "study/batch_engine.h"
#include "study/fit/fit_objective.h"
#include "study/fit/objective_memory.h"

namespace dc::fit {

// A candidate on the grid: tenths of the deviations a search moves (unused places 0).
using GridPoint = std::array<int, 3>;
inline constexpr int Box_Tenths = 250;  // the boxes' -25..25

// The deviations a search moves (indexes into Deviations) and the values of the others.
struct SearchSpace {
    std::vector<size_t> moved;
    Deviations start{};

    Deviations deviations_at(const GridPoint& g) const;
    GridPoint grid_point(const double* x) const;  // x: the moved deviations, rounded to the grid
    GridPoint grid_of(const Deviations& d) const;
};

// What every task of a fit shares: the objective with the values computed so far, and the end
// of the search (a stop request or the time limit; once seen, every task ends).
struct SearchShared {
    explicit SearchShared(const FitObjective& objective) : objective(objective) {}

    const FitObjective& objective;
    ObjectiveMemory memory;
    std::atomic<size_t> computed{0};  // values simulated, not taken from the memory
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::chrono::duration<double> time_limit{0};
    const std::atomic<bool>* stop = nullptr;
    std::atomic<bool> halted{false};

    bool halt_now();
    // The objective's total at `deviations`, from the memory when a task has computed it.
    double total(const Deviations& deviations, dc::model::ProcessState& scratch);
};

// One task's search: its memory of the grid points it evaluated and its budget of distinct
// points, so that what it finds does not depend on the other tasks.
class TaskSearch {
public:
    TaskSearch(SearchShared& shared, SearchSpace space, dc::model::ProcessState& scratch, size_t budget);

    double value(const GridPoint& g);
    bool exhausted();
    // DIRECT-L within [lower, upper] from its centre.
    void global(const std::vector<double>& lower, const std::vector<double>& upper);
    // Sbplx from `from` over the whole box, then the grid descent.
    void refine(const GridPoint& from);
    // Every grid point within `reach` tenths of `centre` along moved deviation `j`.
    void scan(size_t j, const GridPoint& centre, int reach);
    // To the best of the grid neighbours while one is better.
    void descend();

    const SearchSpace& space() const { return space_; }
    const GridPoint& best() const { return best_; }
    double best_value() const { return best_value_; }
    size_t evaluations() const { return seen_.size(); }

private:
    static double nlopt_objective(unsigned n, const double* x, double* gradient, void* data);
    void run_nlopt(int algorithm, std::vector<double> x, const std::vector<double>& lower,
                   const std::vector<double>& upper, double step);

    SearchShared& shared_;
    SearchSpace space_;
    dc::model::ProcessState& scratch_;
    size_t budget_;
    std::map<GridPoint, double> seen_;
    GridPoint best_{};
    double best_value_ = std::numeric_limits<double>::infinity();
    void* opt_ = nullptr;  // the running nlopt::opt
};

struct SearchOutcome {
    GridPoint best{};
    double value = std::numeric_limits<double>::infinity();
    size_t evaluations = 0;
};
bool better(const SearchOutcome& a, const SearchOutcome& b);

// The global stage (DIRECT-L on each of a fixed set of sub-boxes, one task each), then the local
// one (Sbplx and the descent from the best few sub-boxes' results, one task each), within
// `budget` distinct candidates in all.
SearchOutcome search_grid(dc::study::BatchEngine& engine, SearchShared& shared, const SearchSpace& space,
                          size_t budget);

// The objective at every point, on the engine; NaN where the search was halted first.
std::vector<double> evaluate_all(dc::study::BatchEngine& engine, SearchShared& shared,
                                 const std::vector<Deviations>& points);

}  // namespace dc::fit
