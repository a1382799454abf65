#include "study/tune/tune_search.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <nlopt.hpp>
#include <random>
#include <stdexcept>
#include <string_view>

#include "model/parameter_edit.h"

namespace {

constexpr Field Gain_Fields[] = {Field::P_Factor, Field::I_Factor, Field::D_Factor};

bool is_gain(Field field)
{
    return std::find(std::begin(Gain_Fields), std::end(Gain_Fields), field) != std::end(Gain_Fields);
}

double gain_maximum(Field field)
{
    const std::string_view text = field_info(field).box->maximum;
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return std::min(value, Gain_File_Maximum);
}

// Where the search stands on one free gain: u in [0, 1]. The first Off_Slab of it switches
// the gain's term off (gain 0, a setting of its own kind rather than the end of a scale);
// above, gain = maximum * v^3 with v = (u - Off_Slab) / (1 - Off_Slab), rounded to whole.
constexpr double Off_Slab = 0.05;

double gain_at(double u, double maximum)
{
    if (!(u > Off_Slab)) {
        return 0;
    }
    const double v = (u - Off_Slab) / (1 - Off_Slab);
    const double g = round_half_up(maximum * (v * v * v));
    return std::clamp(g, 0.0, maximum);
}

double unit_of(double gain, double maximum)
{
    const double v = std::clamp(std::cbrt(gain / maximum), 0.0, 1.0);
    return Off_Slab + v * (1 - Off_Slab);
}

// NLopt may call back on settings it has seen; more repeats than this in a row end a stage
// (on whole gains a shrinking step only finds the same settings again).
constexpr int Repeat_Limit = 200;
// NLopt's own cap on calls, repeats included, per setting a stage may still evaluate.
constexpr int Calls_Per_Evaluation = 20;
// Sbplx's first step in u, and the smallest with which it is restarted.
constexpr double Local_Step = 0.05;
constexpr double Smallest_Local_Step = 0.002;
constexpr double Local_Tolerance = 1e-4;
// The noise weight's scale when the start has no finite, positive noise, mm.
constexpr double Fallback_Noise_Scale = 0.001;

class Search {
public:
    Search(const ProcessState& base, const RobustDesign& design, const TuneOptions& options,
           const EvaluateBatch& evaluate, const TuneProgress& progress)
        : design_(design),
          options_(options),
          evaluate_(evaluate),
          progress_(progress),
          base_(std::make_unique<ProcessState>(base)),
          started_(std::chrono::steady_clock::now())
    {
        apply_flag(*base_, Pid_On, true);
        for (const Field f : Gain_Fields) {
            if (std::find(options.free.begin(), options.free.end(), f) != options.free.end()) {
                free_.push_back(f);
                maxima_.push_back(gain_maximum(f));
            }
        }
    }

    TuneResult run()
    {
        std::vector<double> start;
        for (const Field f : free_) {
            start.push_back(field_value(*base_, f));
        }
        evaluate_settings({start}, TuneStage::Start);
        if (result_.candidates.empty()) {
            return std::move(result_);
        }
        const CandidateScore& first = result_.candidates[0].score;
        noise_scale_ = std::isfinite(first.worst_noise) && first.worst_noise > 0 ? first.worst_noise
                                                                                 : Fallback_Noise_Scale;
        result_.candidates[0].objective = objective_value(first, noise_scale_, design_.points.size());

        const size_t n = free_.size();
        const size_t budget = options_.budget;
        scan(std::max(2 * n, budget / 4));
        run_nlopt(nlopt::GN_DIRECT_L, std::vector<double>(n, 0.5), 0, std::max(2 * n + 1, budget * 3 / 8),
                  TuneStage::Global);
        // Local runs from the best setting, then from the next best not yet started from,
        // while the budget lasts.
        std::vector<char> started_from;
        for (size_t from = result_.best; from < result_.candidates.size() && !halted() && remaining() > 0;
             from = next_start(started_from)) {
            started_from.resize(result_.candidates.size(), 0);
            started_from[from] = 1;
            local_runs(from);
        }
        return std::move(result_);
    }

private:
    // Sbplx from candidate `from`, again from the best it reaches, its step cut to a third
    // whenever a run brings no improvement.
    void local_runs(size_t from)
    {
        size_t best = from;
        for (double step = Local_Step; step >= Smallest_Local_Step && !halted() && remaining() > 0;) {
            const size_t first_new = result_.candidates.size();
            run_nlopt(nlopt::LN_SBPLX, units_of(result_.candidates[best].gains), step, remaining(),
                      TuneStage::Local);
            const size_t improved = best_of_run(best, first_new);
            if (improved == best) {
                step /= 3;
            }
            best = improved;
        }
    }

    // The better of `best` and the candidates from `first_new` on, by the rule.
    size_t best_of_run(size_t best, size_t first_new) const
    {
        std::vector<CandidateScore> scores = {scores_[best]};
        scores.insert(scores.end(), scores_.begin() + static_cast<long>(first_new), scores_.end());
        const size_t i = choose_best(scores);
        return i == 0 ? best : first_new + i - 1;
    }

    // The candidate of the start, the scan or the global stage with the lowest objective
    // that no local run started from (the earliest among equals); none past the end.
    size_t next_start(const std::vector<char>& started_from) const
    {
        size_t next = result_.candidates.size();
        for (size_t i = 0; i < result_.candidates.size(); ++i) {
            const bool used = i < started_from.size() && started_from[i];
            if (!used && result_.candidates[i].stage != TuneStage::Local && candidate_tier(scores_[i]) < 3 &&
                (next == result_.candidates.size() ||
                 result_.candidates[i].objective < result_.candidates[next].objective)) {
                next = i;
            }
        }
        return next;
    }

    size_t remaining() const
    {
        return options_.budget - std::min(options_.budget, result_.candidates.size());
    }

    // True once the time limit or a stop request ends the search.
    bool halted()
    {
        if (options_.stop != nullptr && options_.stop->load()) {
            result_.stopped = true;
        }
        if (options_.time_limit.count() > 0 &&
            std::chrono::steady_clock::now() - started_ >= options_.time_limit) {
            result_.time_limit_reached = true;
        }
        return result_.stopped || result_.time_limit_reached;
    }

    std::vector<double> gains_at(const std::vector<double>& u) const
    {
        std::vector<double> gains(u.size());
        for (size_t i = 0; i < u.size(); ++i) {
            gains[i] = gain_at(u[i], maxima_[i]);
        }
        return gains;
    }

    std::vector<double> units_of(const std::vector<FieldSetting>& gains) const
    {
        std::vector<double> u(gains.size());
        for (size_t i = 0; i < gains.size(); ++i) {
            u[i] = unit_of(gains[i].value, maxima_[i]);
        }
        return u;
    }

    // P_Factor and I_Factor with these free gains (and the base's other gains).
    std::pair<double, double> p_and_i(const std::vector<double>& gains) const
    {
        double P = base_->P_Factor;
        double I = base_->I_Factor;
        for (size_t i = 0; i < free_.size(); ++i) {
            if (free_[i] == Field::P_Factor) {
                P = gains[i];
            } else if (free_[i] == Field::I_Factor) {
                I = gains[i];
            }
        }
        return {P, I};
    }

    // The controller would not act with these free gains.
    bool idle_gains(const std::vector<double>& gains) const
    {
        const auto [P, I] = p_and_i(gains);
        return controller_idle(P, I);
    }

    // Evaluates those of `settings` not seen before, all in one batch, and records them.
    // Idle settings are left out, except the start, which is always evaluated.
    void evaluate_settings(const std::vector<std::vector<double>>& settings, TuneStage stage)
    {
        std::vector<std::vector<double>> fresh;
        for (const std::vector<double>& s : settings) {
            if ((stage == TuneStage::Start || !idle_gains(s)) && !seen_.contains(s) &&
                std::find(fresh.begin(), fresh.end(), s) == fresh.end()) {
                fresh.push_back(s);
            }
        }
        if (fresh.empty()) {
            return;
        }
        const size_t design_size = design_.points.size();
        std::vector<std::vector<FieldSetting>> points;
        points.reserve(fresh.size() * design_size);
        std::vector<std::vector<FieldSetting>> gains(fresh.size());
        for (size_t c = 0; c < fresh.size(); ++c) {
            for (size_t i = 0; i < free_.size(); ++i) {
                gains[c].push_back({free_[i], fresh[c][i]});
            }
            for (const std::vector<FieldSetting>& plant : design_.points) {
                std::vector<FieldSetting> point = gains[c];
                point.insert(point.end(), plant.begin(), plant.end());
                points.push_back(std::move(point));
            }
        }
        const std::vector<Metrics> metrics = evaluate_(*base_, points);
        if (metrics.empty() && options_.stop != nullptr && options_.stop->load()) {
            result_.stopped = true;  // the evaluator gave up on the stop request
            return;
        }
        if (metrics.size() != points.size()) {
            throw std::logic_error("the evaluator returned " + std::to_string(metrics.size()) +
                                   " results for " + std::to_string(points.size()) + " points");
        }
        for (size_t c = 0; c < fresh.size(); ++c) {
            TuneCandidate candidate;
            candidate.gains = std::move(gains[c]);
            const auto [P, I] = p_and_i(fresh[c]);
            candidate.score = score_candidate(
                std::span<const Metrics>(metrics).subspan(c * design_size, design_size), P, I);
            candidate.objective = objective_value(candidate.score, noise_scale_, design_size);
            candidate.stage = stage;
            seen_.emplace(fresh[c], result_.candidates.size());
            result_.candidates.push_back(std::move(candidate));
            scores_.push_back(result_.candidates.back().score);
            result_.best = choose_best(scores_);
            result_.best_after.push_back(result_.best);
        }
        if (progress_) {
            progress_(result_, options_.budget);
        }
    }

    // A Latin hypercube in u: each free gain's [0, 1] cut into `count` strata, one point per
    // stratum, the strata paired by seeded permutations.
    void scan(size_t count)
    {
        count = std::min(count, remaining());
        if (count == 0 || halted()) {
            return;
        }
        std::mt19937_64 generator(options_.seed);
        std::vector<std::vector<double>> u(count, std::vector<double>(free_.size()));
        for (size_t d = 0; d < free_.size(); ++d) {
            std::vector<size_t> strata(count);
            for (size_t i = 0; i < count; ++i) {
                strata[i] = i;
            }
            // Fisher-Yates with a plain modulo (its bias is below 2^-50), not std::shuffle,
            // whose draws differ between standard libraries.
            for (size_t i = count - 1; i > 0; --i) {
                std::swap(strata[i], strata[generator() % (i + 1)]);
            }
            for (size_t i = 0; i < count; ++i) {
                const double within = static_cast<double>(generator() >> 11) * 0x1.0p-53;
                u[i][d] = (static_cast<double>(strata[i]) + within) / static_cast<double>(count);
            }
        }
        std::vector<std::vector<double>> settings;
        for (const std::vector<double>& point : u) {
            settings.push_back(gains_at(point));
        }
        evaluate_settings(settings, TuneStage::Scan);
    }

    struct Call {
        Search* search;
        nlopt::opt* opt;
        size_t last_candidate;  // the stage ends when the candidates reach this many
        TuneStage stage;
        int repeats = 0;
        std::exception_ptr error;  // from the evaluator, thrown again once NLopt has returned
    };

    static double objective(const std::vector<double>& u, std::vector<double>& /*gradient*/, void* data)
    {
        Call& call = *static_cast<Call*>(data);
        Search& s = *call.search;
        ++s.result_.objective_calls;
        const std::vector<double> gains = s.gains_at(u);
        const auto seen = s.seen_.find(gains);
        const bool idle = s.idle_gains(gains);
        if (seen != s.seen_.end() || idle) {
            // Nothing new: a setting already evaluated, or one never worth evaluating.
            if (++call.repeats > Repeat_Limit) {
                call.opt->force_stop();
            }
            if (idle) {
                CandidateScore idle_score;
                idle_score.idle = true;
                return objective_value(idle_score, s.noise_scale_, s.design_.points.size());
            }
            return s.result_.candidates[seen->second].objective;
        }
        if (s.result_.candidates.size() >= call.last_candidate || s.halted()) {
            call.opt->force_stop();
            return HUGE_VAL;
        }
        call.repeats = 0;
        try {
            s.evaluate_settings({gains}, call.stage);
        } catch (...) {
            call.error = std::current_exception();
            call.opt->force_stop();
            return HUGE_VAL;
        }
        if (s.result_.stopped) {
            call.opt->force_stop();
            return HUGE_VAL;
        }
        return s.result_.candidates.back().objective;
    }

    void run_nlopt(nlopt::algorithm algorithm, std::vector<double> x, double step, size_t allotment,
                   TuneStage stage)
    {
        allotment = std::min(allotment, remaining());
        if (allotment == 0 || halted()) {
            return;
        }
        const unsigned n = static_cast<unsigned>(free_.size());
        nlopt::opt opt(algorithm, n);
        opt.set_lower_bounds(std::vector<double>(n, 0.0));
        opt.set_upper_bounds(std::vector<double>(n, 1.0));
        opt.set_maxeval(static_cast<int>(std::min<size_t>(allotment * Calls_Per_Evaluation, 1 << 30)));
        if (step > 0) {
            opt.set_initial_step(step);
            opt.set_xtol_abs(Local_Tolerance);
        }
        Call call{this, &opt, result_.candidates.size() + allotment, stage, 0, nullptr};
        opt.set_min_objective(&Search::objective, &call);
        nlopt::srand(options_.seed);
        double value = 0;
        try {
            opt.optimize(x, value);
        } catch (const nlopt::forced_stop&) {
            // the stage's share is used, or the search is halted
        } catch (const nlopt::roundoff_limited&) {
            // as good as NLopt gets on a step function
        }
        if (call.error) {
            std::rethrow_exception(call.error);
        }
    }

    const RobustDesign& design_;
    const TuneOptions& options_;
    const EvaluateBatch& evaluate_;
    const TuneProgress& progress_;
    std::unique_ptr<ProcessState> base_;  // with Pid_On set
    std::chrono::steady_clock::time_point started_;
    std::vector<Field> free_;
    std::vector<double> maxima_;
    double noise_scale_ = Fallback_Noise_Scale;
    std::map<std::vector<double>, size_t> seen_;
    std::vector<CandidateScore> scores_;
    TuneResult result_;
};

}  // namespace

size_t minimum_tune_budget(size_t free_count) { return 5 * free_count + 3; }

std::optional<std::string> free_gains_problem(const std::vector<Field>& free)
{
    const std::string gains = "the free gains are P_Factor, I_Factor and D_Factor";
    if (free.empty()) {
        return "no free gain; " + gains;
    }
    for (size_t i = 0; i < free.size(); ++i) {
        const char* name = field_info(free[i]).name;
        if (!is_gain(free[i])) {
            return std::string(name) + " is not a gain; " + gains;
        }
        if (std::find(free.begin(), free.begin() + static_cast<long>(i), free[i]) !=
            free.begin() + static_cast<long>(i)) {
            return std::string(name) + " is given more than once";
        }
    }
    return std::nullopt;
}

std::optional<std::string> budget_problem(size_t budget, size_t free_count)
{
    const size_t minimum = minimum_tune_budget(free_count);
    if (budget >= minimum) {
        return std::nullopt;
    }
    return "the search needs at least " + std::to_string(minimum) + " settings with " +
           std::to_string(free_count) + (free_count == 1 ? " free gain" : " free gains");
}

std::optional<std::string> time_limit_problem(double seconds)
{
    if (seconds >= 0) {
        return std::nullopt;
    }
    return std::string("a time limit is 0 (none) or more seconds");
}

std::optional<std::string> check_tune_options(const TuneOptions& options)
{
    if (auto problem = free_gains_problem(options.free)) {
        std::string names;
        for (const Field f : options.free) {
            names += (names.empty() ? "" : ",") + std::string(field_info(f).name);
        }
        return "free gains " + names + ": " + *problem;
    }
    if (auto problem = budget_problem(options.budget, options.free.size())) {
        return "budget " + std::to_string(options.budget) + ": " + *problem;
    }
    if (auto problem = time_limit_problem(options.time_limit.count())) {
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, options.time_limit.count());
        return "time limit " + std::string(text, written.ptr) + ": " + *problem;
    }
    return std::nullopt;
}

std::variant<TuneResult, std::string> tune_gains(const ProcessState& base, const RobustDesign& design,
                                                 const TuneOptions& options, const EvaluateBatch& evaluate,
                                                 const TuneProgress& progress)
{
    if (auto error = check_tune_options(options)) {
        return std::move(*error);
    }
    Search search(base, design, options, evaluate, progress);
    return search.run();
}

void apply_candidate(ProcessState& ps, const TuneCandidate& candidate)
{
    apply_flag(ps, Pid_On, true);
    apply_field_settings(ps, candidate.gains);
}
