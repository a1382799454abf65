/*
 * Searches the free controller gains for the setting that scores best over all plants of a design,
 * within a budget of settings. tune_gains checks the options, then builds a Search and runs it
 * once. The run evaluates the starting gains, stops early when no gains could help, and otherwise
 * goes through a coarse grid, random samples and a local refinement. Every stage hands its
 * settings to evaluate_settings, which drops repeats, calls the evaluator, appends the scored
 * candidates and tracks the best. The seen-settings map and the candidate list are the state the
 * stages share. tune_front and apply_candidate work on a finished result.
 */
#include "study/tune/tune_search.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string_view>

#include "model/parameter_edit.h"
#include "study/batch_engine.h"

namespace dc::tune {

using dc::study::apply_field_settings;
using dc::study::Chunk_Points;
using dc::study::FieldSetting;
using dc::study::Metric;
using dc::study::Metrics;

using dc::model::apply_flag;
using dc::model::Field;
using dc::model::field_info;
using dc::model::field_value;
using dc::model::Full_Scale;
using dc::model::Pid_On;
using dc::model::ProcessState;
using dc::model::round_half_up;

namespace {

constexpr Field Gain_Fields[] = {Field::P_Factor, Field::I_Factor, Field::D_Factor};

bool is_gain(Field field)
{
    return std::find(std::begin(Gain_Fields), std::end(Gain_Fields), field) != std::end(Gain_Fields);
}

double gain_maximum(Field field)
{
    // The limit is kept as text in the field's box, so the field must have one. If the text does
    // not parse, value stays 0.
    const std::string_view text = field_info(field).box->maximum;
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return std::min(value, Gain_File_Maximum);
}

// Shares of the budget.
constexpr double Scan_Share = 0.4;
constexpr size_t Samples_Divisor = 12;
constexpr size_t Most_Levels = 16;  // per gain, in the scan
// Starts of the refinement searched side by side: one per this many settings of its share,
// at most Refine_Starts at first; more join while a round would hand over fewer than
// Batch_Target new settings (a plant's worth of computations is too few for the cores).
constexpr size_t Refine_Starts = 3;
constexpr size_t Settings_Per_Start = 150;
// A round that would bring fewer new settings than this takes in another walker, up to
// Most_Walkers.
constexpr size_t Batch_Target = 16;
constexpr size_t Most_Walkers = 8;
// Of each axis of the samples, this much switches the gain off.
constexpr double Off_Share = 0.05;

// `count` >= 2 levels for a gain up to `maximum`: 0, then log-spaced from 1 to the maximum,
// rounded to whole numbers (duplicates, where small levels round alike, dropped).
std::vector<double> scan_levels(size_t count, double maximum)
{
    std::vector<double> levels = {0};
    const size_t logs = count - 1;
    for (size_t i = 0; i < logs; ++i) {
        // A single log level sits at the geometric middle, since dividing by logs - 1 would be 0 /
        // 0. With count 5 and maximum 1000 the exponents 0, 1/3, 2/3 and 1 give the levels 0, 1,
        // 10, 100, 1000.
        const double exponent = logs == 1 ? 0.5 : static_cast<double>(i) / static_cast<double>(logs - 1);
        const double level = std::clamp(round_half_up(std::pow(maximum, exponent)), 1.0, maximum);
        // The levels never decrease, so comparing with the last one finds every duplicate.
        if (level != levels.back()) {
            levels.push_back(level);
        }
    }
    return levels;
}

// u in [0, 1) to a gain: 0 below Off_Share, else log-uniform from 1 to the maximum.
double sampled_gain(double u, double maximum)
{
    // Log-uniform draws start at 1 and could never give 0, so a slice of the range is set aside
    // for switching the gain off.
    if (u < Off_Share) {
        return 0;
    }
    // Stretches the rest of the range back to [0, 1): u = 0.525 gives v = 0.5, which for a maximum
    // of 1000 is 31.6, rounded to 32.
    const double v = (u - Off_Share) / (1 - Off_Share);
    return std::clamp(round_half_up(std::pow(maximum, v)), 1.0, maximum);
}

// One start of the refinement: where it stands and how far it steps.
struct Walker {
    // An index stays valid because candidates are only ever appended.
    size_t at;                  // candidate index
    double factor;              // > 1; 1: steps of one
    // Kept as differences rather than ratios, so that tries can add it again even when a gain was
    // 0.
    std::vector<double> moved;  // the last step that improved, gain by gain; empty: none
};

// One search from start to result. Each vector of gains lists its values in the order of free_,
// and seen_ maps such a vector to its index in result_.candidates; evaluate_settings is the one
// place that adds to either. run moves the result out, so an object serves for one run.
class Search {
public:
    // Works on its own copy of the base, so the caller's state is not changed, but keeps
    // references to the other arguments, which must outlive the search.
    Search(const ProcessState& base, const RobustDesign& design, const TuneOptions& options,
           const EvaluateBatch& evaluate, const TuneProgress& progress)
        : design_(design),
          options_(options),
          evaluate_(evaluate),
          progress_(progress),
          base_(std::make_unique<ProcessState>(base)),
          started_(std::chrono::steady_clock::now())
    {
        // Gains are judged with the controller switched on, whatever the base says.
        apply_flag(*base_, Pid_On, true);
        // Walking Gain_Fields rather than options.free fixes the order as P, I, D however the
        // caller listed them, and keeps maxima_ in step with free_.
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
        // The start is exempt from the budget and the idle filter, so an empty list here means
        // that the evaluator gave up on a stop request.
        if (result_.candidates.empty()) {
            return std::move(result_);
        }
        // Checked before any further stage, so that a hopeless design costs only the start's
        // evaluation.
        if (auto reason = no_hope_reason(start_metrics_, design_)) {
            result_.no_hope = std::move(*reason);
            return std::move(result_);
        }
        const size_t budget = options_.budget;
        scan(static_cast<size_t>(Scan_Share * static_cast<double>(budget)));
        // Asks for at least one sample per free gain even when the budget is small; samples itself
        // trims the number to what remains.
        samples(std::max(free_.size(), budget / Samples_Divisor));
        refine();
        return std::move(result_);
    }

private:
    size_t remaining() const
    {
        // The min keeps the unsigned subtraction from wrapping should the list ever exceed the
        // budget.
        return options_.budget - std::min(options_.budget, result_.candidates.size());
    }

    // True once the time limit or a stop request ends the search.
    bool halted()
    {
        // Both flags stay set once raised, so the result records why the search ended. A time
        // limit of 0 never ends it.
        if (options_.stop != nullptr && options_.stop->load()) {
            result_.stopped = true;
        }
        if (options_.time_limit.count() > 0 &&
            std::chrono::steady_clock::now() - started_ >= options_.time_limit) {
            result_.time_limit_reached = true;
        }
        return result_.stopped || result_.time_limit_reached;
    }

    // P_Factor and I_Factor with these free gains (and the base's other gains).
    std::pair<double, double> p_and_i(const std::vector<double>& gains) const
    {
        // Starts from the base's values because idleness and scoring need both gains even when
        // only one of them, or only D_Factor, is free.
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

    bool idle_gains(const std::vector<double>& gains) const
    {
        const auto [P, I] = p_and_i(gains);
        return controller_idle(P, I);
    }

    // Evaluates those of `settings` not seen before (at most what the budget leaves, the
    // first ones) and records them. Idle settings are left out, except the start, which is
    // always evaluated. They go to the evaluator in order, in chunks of whole settings of
    // about Chunk_Points computations, so that a large design or batch is never held whole and
    // a stop request or the time limit is seen between chunks (the evaluator sees a stop
    // request within a chunk itself).
    void evaluate_settings(const std::vector<std::vector<double>>& settings, TuneStage stage)
    {
        std::vector<std::vector<double>> fresh;
        // seen_ covers earlier calls only; taken catches repeats inside this list, such as
        // neighbours that two walkers share.
        std::set<std::vector<double>> taken;
        for (const std::vector<double>& s : settings) {
            // Counting only fresh settings means that repeats and idle ones use up no budget.
            if (stage != TuneStage::Start && fresh.size() >= remaining()) {
                break;
            }
            if ((stage == TuneStage::Start || !idle_gains(s)) && !seen_.contains(s) &&
                taken.insert(s).second) {
                fresh.push_back(s);
            }
        }
        const size_t design_size = design_.points.size();
        // At least one setting per chunk, even when a single design is larger than Chunk_Points.
        // The design must have at least one point, as its size is the divisor.
        const size_t per_chunk = std::max<size_t>(1, Chunk_Points / design_size);
        for (size_t first = 0; first < fresh.size(); first += per_chunk) {
            // Returning here keeps the candidates of the chunks already finished.
            if (stage != TuneStage::Start && halted()) {
                return;
            }
            const size_t count = std::min(per_chunk, fresh.size() - first);
            std::vector<std::vector<FieldSetting>> points;
            points.reserve(count * design_size);
            std::vector<std::vector<FieldSetting>> gains(count);
            for (size_t c = 0; c < count; ++c) {
                for (size_t i = 0; i < free_.size(); ++i) {
                    gains[c].push_back({free_[i], fresh[first + c][i]});
                }
                // The points are laid out setting by setting, each a block of design_size plants
                // in design order. The scoring below cuts the metrics at the same places, so the
                // two must change together.
                for (const std::vector<FieldSetting>& plant : design_.points) {
                    std::vector<FieldSetting> point = gains[c];
                    point.insert(point.end(), plant.begin(), plant.end());
                    points.push_back(std::move(point));
                }
            }
            std::vector<Metrics> metrics = evaluate_(*base_, points, options_.requirements.metrics);
            // An empty answer is accepted only together with a stop request; otherwise it falls
            // through to the size check and throws.
            if (metrics.empty() && options_.stop != nullptr && options_.stop->load()) {
                result_.stopped = true;  // the evaluator gave up on the stop request
                return;
            }
            if (metrics.size() != points.size()) {
                throw std::logic_error("the evaluator returned " + std::to_string(metrics.size()) +
                                       " results for " + std::to_string(points.size()) + " points");
            }
            for (size_t c = 0; c < count; ++c) {
                TuneCandidate candidate;
                candidate.gains = std::move(gains[c]);
                const auto [P, I] = p_and_i(fresh[first + c]);
                // Setting c owns the results from c * design_size on: with 9 plants, the third
                // setting reads 18 to 26.
                candidate.score =
                    score_candidate(std::span<const Metrics>(metrics).subspan(c * design_size, design_size),
                                    P, I, options_.requirements);
                candidate.stage = stage;
                candidate.batch = result_.batches;
                // Must come before the push_back, while the list's size still equals the new
                // candidate's index.
                seen_.emplace(fresh[first + c], result_.candidates.size());
                result_.candidates.push_back(std::move(candidate));
                // The first candidate has nothing to beat. Later ones must rank strictly before
                // the best, so ties keep the earlier setting.
                if (result_.candidates.size() == 1 ||
                    ranks_before(result_.candidates.back().score, result_.candidates[result_.best].score)) {
                    result_.best = result_.candidates.size() - 1;
                }
                // Gives best_after one entry per candidate: the index of the best one up to and
                // including it.
                result_.best_after.push_back(result_.best);
            }
            if (stage == TuneStage::Start) {
                // Moved only now, because the scoring above reads spans over this vector.
                start_metrics_ = std::move(metrics);
            }
            // Counted before the callback, so that progress sees the finished batch included.
            ++result_.batches;
            if (progress_) {
                progress_(result_, options_.budget);
            }
        }
    }

    // Every combination of the levels, as many per gain as `count` settings allow.
    void scan(size_t count)
    {
        const size_t n = free_.size();
        size_t levels = 2;
        // Finds the largest grid that fits: with 3 free gains and 240 settings, 6 levels give 216
        // while 7 would give 343. The floor of 2 levels holds even if count is smaller, and
        // evaluate_settings then applies the budget.
        while (levels < Most_Levels && std::pow(static_cast<double>(levels + 1), static_cast<double>(n)) <=
                                           static_cast<double>(count)) {
            ++levels;
        }
        std::vector<std::vector<double>> axes;
        for (size_t d = 0; d < n; ++d) {
            axes.push_back(scan_levels(levels, maxima_[d]));
        }
        std::vector<std::vector<double>> settings;
        std::vector<size_t> index(n, 0);
        for (;;) {
            std::vector<double> setting(n);
            for (size_t d = 0; d < n; ++d) {
                setting[d] = axes[d][index[d]];
            }
            settings.push_back(std::move(setting));
            size_t d = 0;
            // Counts like an odometer, with the first gain turning fastest. A full digit returns
            // to 0 and carries into the next, and a carry out of the last gain ends the grid. The
            // axes may differ in length, since duplicate levels were dropped.
            while (d < n && ++index[d] == axes[d].size()) {
                index[d] = 0;
                ++d;
            }
            if (d == n) {
                break;
            }
        }
        // The ratio of neighbouring log levels, which the refinement's first step halves.
        const double widest = *std::max_element(maxima_.begin(), maxima_.end());
        // Of the levels, one is 0, which leaves levels - 2 intervals between the log levels; the
        // max guards the case of 2 levels. With 6 levels and a maximum of 1000 the ratio is
        // 1000^(1/4), about 5.6.
        scan_ratio_ = std::pow(widest, 1.0 / static_cast<double>(std::max<size_t>(levels - 2, 1)));
        evaluate_settings(settings, TuneStage::Scan);
    }

    // A Latin hypercube in u: each free gain's [0, 1) cut into `count` strata, one point per
    // stratum, the strata paired by seeded permutations.
    void samples(size_t count)
    {
        count = std::min(count, remaining());
        if (count == 0) {
            return;
        }
        // Seeding here rather than once per search makes the samples depend only on the seed,
        // their count and the free gains' maxima.
        std::mt19937_64 generator(options_.seed);
        std::vector<std::vector<double>> settings(count, std::vector<double>(free_.size()));
        for (size_t d = 0; d < free_.size(); ++d) {
            // A fresh permutation per gain pairs the strata at random while each gain still visits
            // every stratum once. With 50 samples, 2 or 3 of them fall below Off_Share on each
            // axis.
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
                // Keeps the top 53 of 64 bits, as many as a double holds exactly, so the result
                // stays below 1 and the point inside its stratum.
                const double within = static_cast<double>(generator() >> 11) * 0x1.0p-53;
                const double u = (static_cast<double>(strata[i]) + within) / static_cast<double>(count);
                settings[i][d] = sampled_gain(u, maxima_[d]);
            }
        }
        evaluate_settings(settings, TuneStage::Samples);
    }

    std::vector<double> values_of(size_t candidate) const
    {
        std::vector<double> v;
        for (const FieldSetting& g : result_.candidates[candidate].gains) {
            v.push_back(g.value);
        }
        return v;
    }

    // The gain one step up or down from g by `factor` (at least one code of gain).
    double stepped(double g, double factor, int direction, double maximum) const
    {
        // The g + 1 and g - 1 bounds guarantee movement where rounding would stall, and let a gain
        // leave 0 or reach it: 0 steps up to 1. With a factor of 1.5, 100 goes to 150 or 67; with
        // a factor of 1, to 101 or 99.
        if (direction > 0) {
            return std::min(maximum, std::max(g + 1, round_half_up(g * factor)));
        }
        return std::max(0.0, std::min(g - 1, round_half_up(g / factor)));
    }

    // The neighbours of a setting: each gain up and down, each pair of gains up and down
    // together in the four ways; those outside the boxes or equal to the setting left out.
    std::vector<std::vector<double>> neighbours(const std::vector<double>& at, double factor) const
    {
        std::vector<std::vector<double>> out;
        const size_t n = at.size();
        const auto moved = [&](std::vector<double> s, size_t d, int direction) {
            // Steps from at[d], not s[d], so nesting two calls changes two gains independently.
            s[d] = stepped(at[d], factor, direction, maxima_[d]);
            return s;
        };
        for (size_t d = 0; d < n; ++d) {
            for (const int direction : {1, -1}) {
                out.push_back(moved(at, d, direction));
            }
        }
        for (size_t a = 0; a < n; ++a) {
            // The pairs let a walker follow a ridge where changing either gain alone makes things
            // worse. Three gains give 6 single and 12 paired moves.
            for (size_t b = a + 1; b < n; ++b) {
                for (const int da : {1, -1}) {
                    for (const int db : {1, -1}) {
                        out.push_back(moved(moved(at, a, da), b, db));
                    }
                }
            }
        }
        // A gain already at its bound does not move, which can leave the setting itself in the
        // list.
        std::erase_if(out, [&](const std::vector<double>& s) { return s == at; });
        return out;
    }

    // The next start of the refinement: the best candidate of stages 1 to 3 not started from
    // yet; none past the end.
    size_t next_start()
    {
        // The list's size serves as the mark for none found, and callers test for it.
        size_t next = result_.candidates.size();
        for (size_t i = 0; i < result_.candidates.size(); ++i) {
            const TuneCandidate& c = result_.candidates[i];
            if (c.stage != TuneStage::Refine && !started_from_.contains(i) && !c.score.idle &&
                (next == result_.candidates.size() ||
                 ranks_before(c.score, result_.candidates[next].score))) {
                next = i;
            }
        }
        if (next < result_.candidates.size()) {
            // Marked as soon as it is handed out, so no candidate starts two walkers.
            started_from_.insert(next);
        }
        return next;
    }

    // The settings a walker tries next: its neighbours, and the last step that improved
    // taken once and twice again.
    std::vector<std::vector<double>> tries(const Walker& walker) const
    {
        const std::vector<double> at = values_of(walker.at);
        std::vector<std::vector<double>> out = neighbours(at, walker.factor);
        if (!walker.moved.empty()) {
            for (const double times : {1.0, 2.0}) {
                std::vector<double> s = at;
                for (size_t d = 0; d < s.size(); ++d) {
                    // The position already includes the last move, so a gain that went from 100 to
                    // 150 is tried at 200 and 250. This lets a walker speed up along a direction
                    // that works.
                    s[d] = std::clamp(at[d] + times * walker.moved[d], 0.0, maxima_[d]);
                }
                if (s != at) {
                    out.push_back(std::move(s));
                }
            }
        }
        return out;
    }

    size_t unseen(const std::vector<std::vector<double>>& settings) const
    {
        std::set<std::vector<double>> fresh;
        for (const std::vector<double>& s : settings) {
            // Applies the same filter as evaluate_settings, so the count matches what a round
            // would really compute, before the budget cuts it.
            if (!seen_.contains(s) && !idle_gains(s)) {
                fresh.insert(s);
            }
        }
        return fresh.size();
    }

    void refine()
    {
        // The square root is half the grid spacing on the log scale: a ratio of 4 gives steps of
        // 2.
        const double first_factor = std::sqrt(scan_ratio_);
        // With 310 settings left, 310 / 150 gives 2 starts; with 30 left the division gives 0 and
        // the clamp makes it 1.
        const size_t starts = std::clamp<size_t>(remaining() / Settings_Per_Start, 1, Refine_Starts);
        std::vector<Walker> walkers;
        const auto add_walker = [&] {
            const size_t start = next_start();
            if (start == result_.candidates.size()) {
                return false;
            }
            walkers.push_back({start, first_factor, {}});
            return true;
        };
        // The condition does the work: add_walker appends a start, or returns false when none is
        // left.
        while (walkers.size() < starts && add_walker()) {
        }
        while (!walkers.empty() && remaining() > 0 && !halted()) {
            std::vector<std::vector<double>> batch;
            std::vector<std::vector<std::vector<double>>> around;
            for (size_t w = 0;; ++w) {
                if (w == walkers.size()) {
                    // Reached once every walker has been asked. Either the batch is large enough,
                    // or no walker can join, and the loop ends; otherwise a new walker has been
                    // appended and is handled as number w.
                    if (unseen(batch) >= std::min(Batch_Target, remaining()) ||
                        walkers.size() >= Most_Walkers || !add_walker()) {
                        break;
                    }
                }
                // around[w] must stay in step with walkers[w], because the second half of the
                // round looks up each walker's own tries.
                around.push_back(tries(walkers[w]));
                // Earlier walkers come first in the batch, so they are served first when the
                // budget runs short.
                batch.insert(batch.end(), around[w].begin(), around[w].end());
            }
            const size_t before = result_.candidates.size();
            evaluate_settings(batch, TuneStage::Refine);
            if (result_.stopped || result_.time_limit_reached) {
                return;
            }
            const bool nothing_new = result_.candidates.size() == before;
            std::vector<Walker> next;
            for (size_t w = 0; w < walkers.size(); ++w) {
                Walker walker = walkers[w];
                size_t best = walker.at;
                for (const std::vector<double>& s : around[w]) {
                    // Settings evaluated in earlier rounds or stages count too, so a walker can
                    // move without any new computation. Those left out as idle or over budget are
                    // not found here and are skipped.
                    const auto seen = seen_.find(s);
                    if (seen != seen_.end() && ranks_before(result_.candidates[seen->second].score,
                                                            result_.candidates[best].score)) {
                        best = seen->second;
                    }
                }
                // Each move goes to a strictly better candidate, so a walker cannot circle. The
                // step factor stays as it is after a success.
                if (best != walker.at) {
                    const std::vector<double> from = values_of(walker.at);
                    const std::vector<double> to = values_of(best);
                    walker.moved.assign(to.size(), 0);
                    for (size_t d = 0; d < to.size(); ++d) {
                        walker.moved[d] = to[d] - from[d];
                    }
                    walker.at = best;
                } else if (walker.factor > 1) {
                    // Nothing nearby was better, so the step is halved on the log scale. From 2 it
                    // goes through 1.41, 1.19, 1.09, 1.04 and 1.02, and the next value, 1.011,
                    // becomes 1, where stepped moves by single units.
                    const double shrunk = std::sqrt(walker.factor);
                    walker.factor = shrunk < 1.02 ? 1 : shrunk;
                    // The old direction has just failed too, so it is not tried again.
                    walker.moved.clear();
                } else {
                    // Converged: the next start takes its place.
                    const size_t start = next_start();
                    if (start == result_.candidates.size()) {
                        // Without a replacement the walker is dropped, and the search ends when
                        // the last one goes.
                        continue;
                    }
                    walker = {start, first_factor, {}};
                }
                // Two walkers on one setting walk as one.
                if (std::none_of(next.begin(), next.end(),
                                 [&](const Walker& o) { return o.at == walker.at; })) {
                    // Their tries would be the same from here on, so a second walker would add
                    // nothing; the one already kept retains its own factor and direction.
                    next.push_back(std::move(walker));
                }
            }
            walkers = std::move(next);
            if (nothing_new && remaining() == 0) {
                break;
            }
        }
    }

    const RobustDesign& design_;
    const TuneOptions& options_;
    const EvaluateBatch& evaluate_;
    const TuneProgress& progress_;
    std::unique_ptr<ProcessState> base_;  // with Pid_On set
    std::chrono::steady_clock::time_point started_;
    std::vector<Field> free_;
    // Upper bounds, index for index with free_.
    std::vector<double> maxima_;
    // Set by scan, which has to run before refine for the first step to match the grid.
    double scan_ratio_ = 4;  // between neighbouring log levels of the scan
    std::map<std::vector<double>, size_t> seen_;
    std::vector<Metrics> start_metrics_;  // the start's, one per plant
    // Candidate indices that next_start has already handed out.
    std::set<size_t> started_from_;
    TuneResult result_;
};

}  // namespace

const char* stage_name(TuneStage stage)
{
    switch (stage) {
    case TuneStage::Start:
        return "start";
    case TuneStage::Scan:
        return "scan";
    case TuneStage::Samples:
        return "samples";
    case TuneStage::Refine:
        return "refine";
    }
    return "";
}

// Gives 8 settings for one free gain, 13 for two and 18 for three.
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
        // Looks only at the entries before i, so a repeat is reported at its second occurrence.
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
    // NaN fails the comparison and is reported as a problem.
    if (seconds >= 0) {
        return std::nullopt;
    }
    return std::string("a time limit is 0 (none) or more seconds");
}

std::optional<std::string> check_tune_options(const TuneOptions& options)
{
    // The gains come first because the minimum budget depends on how many there are.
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
    return check_requirements(options.requirements);
}

std::optional<std::string> no_hope_reason(std::span<const Metrics> start, const RobustDesign& design)
{
    for (size_t i = 0; i < start.size() && i < design.points.size(); ++i) {
        const double code = start[i][Metric::actuator_code_at_mark];
        // NaN fails both comparisons, so a plant without a code also ends the search. Only the
        // first such plant is named.
        if (code > 0 && code < Full_Scale) {
            continue;
        }
        // NaN has to be tested first: it would fail code <= 0 and be reported as 4095.
        const std::string needs = std::isnan(code) ? std::string("has no actuator code")
                                  : code <= 0      ? std::string("needs actuator code 0")
                                                   : std::string("needs actuator code 4095");
        return "at the plant " + design_point_text(design, i) + " the operating point (Mark " +
               std::to_string(static_cast<int>(start[i][Metric::mark])) + ") " + needs +
               ", where the controller saturates at its first step whatever the gains";
    }
    return std::nullopt;
}

std::vector<FrontPoint> tune_front(const TuneResult& result, std::span<const double> settle_limits)
{
    std::vector<FrontPoint> front;
    for (const double limit : settle_limits) {
        // The candidate stays empty when no setting meets this limit, so the front has one entry
        // per limit, in the order given.
        FrontPoint point{limit, std::nullopt};
        for (size_t i = 0; i < result.candidates.size(); ++i) {
            const CandidateScore& s = result.candidates[i].score;
            // Comparing by the keys alone is enough, since every setting that passes
            // settles_within would be acceptable under this limit. Idle settings never pass, and
            // ties keep the earlier candidate.
            if (settles_within(s, limit) &&
                (!point.candidate || better_keys(s, result.candidates[*point.candidate].score))) {
                point.candidate = i;
            }
        }
        front.push_back(point);
    }
    return front;
}

std::variant<TuneResult, std::string> tune_gains(const ProcessState& base, const RobustDesign& design,
                                                 const TuneOptions& options, const EvaluateBatch& evaluate,
                                                 const TuneProgress& progress)
{
    // Search relies on these checks and does not repeat them, for instance that at least one gain
    // is free.
    if (auto error = check_tune_options(options)) {
        return std::move(*error);
    }
    Search search(base, design, options, evaluate, progress);
    return search.run();
}

void apply_candidate(ProcessState& ps, const TuneCandidate& candidate)
{
    // The candidate was scored with the controller on, so applying its gains switches it on too.
    // Gains that were not free keep the value ps has, so the score holds only if they match the
    // searched base.
    apply_flag(ps, Pid_On, true);
    apply_field_settings(ps, candidate.gains);
}

}  // namespace dc::tune
