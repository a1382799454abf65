// How close the search with its default budget comes to a dense grid: tunes a benchmark set
// with margins of 2 percent points on all three plant deviations, then scores a grid of
// P_Factor x I_Factor at the tuned D_Factor over the same design and by the same rule (the
// default requirements).
//
//   tune_grid_compare v|q [P_FIRST:P_LAST:COUNT I_FIRST:I_LAST:COUNT]
//   tune_grid_compare v 0:100:101 0:200:41
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "support/model_sets.h"
#include "study/tune/batch_evaluator.h"
#include "study/tune/tune_search.h"

using dc::tune::batch_evaluator;
using dc::tune::CandidateScore;
using dc::tune::choose_best;
using dc::tune::DesignOptions;
using dc::tune::EvaluateBatch;
using dc::tune::make_robust_design;
using dc::tune::RobustDesign;
using dc::tune::score_candidate;
using dc::tune::tune_gains;
using dc::tune::TuneCandidate;
using dc::tune::TuneOptions;
using dc::tune::TuneRequirements;
using dc::tune::TuneResult;
using dc::tune::TuneStage;

using dc::study::BatchEngine;
using dc::study::FieldSetting;
using dc::study::MetricOptions;
using dc::study::Metrics;

using dc::model::Field;
using dc::model::field_info;
using dc::model::Pid_On;
using dc::model::ProcessState;

namespace {

// Evenly spaced values from first to last, both ends included. As it stands by default it holds
// the single value 0. The index given to at has to lie in 0..count-1.
struct Axis {
    double first = 0;
    double last = 0;
    int count = 1;
    double at(int i) const
    {
        // One value has no step, and count - 1 would be a division by zero, so first is returned
        // as given. Otherwise each value is rounded to a whole number: 0:200:41 steps by 5, so
        // at(3) is 15, while 0:10:4 gives 0, 3, 7 and 10.
        return count == 1 ? first : std::round(first + (last - first) * i / (count - 1));
    }
};

// Splits the text at its first two colons: in 0:100:101 they stand at 1 and 5, which leaves 0, 100
// and 101. The axis is filled part by part, so after a false return it may be half changed and
// must not be used.
bool parse_axis(std::string_view text, Axis& axis)
{
    const auto a = text.find(':');
    const auto b = text.find(':', a + 1);
    if (a == std::string_view::npos || b == std::string_view::npos) {
        return false;
    }
    // The type of out picks the conversion, double for the two ends and int for the count. An
    // empty part is an error, so 0::5 is refused.
    const auto num = [](std::string_view s, auto& out) {
        return std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc();
    };
    return num(text.substr(0, a), axis.first) && num(text.substr(a + 1, b - a - 1), axis.last) &&
           num(text.substr(b + 1), axis.count) && axis.count >= 1;
}

void print_candidate(const char* label, const TuneCandidate& c)
{
    std::printf("%-8s", label);
    for (const FieldSetting& g : c.gains) {
        std::printf(" %s=%g", field_info(g.field).name, g.value);
    }
    std::printf(
        "  %s, worst width %g codes, worst settling %g, worst offset %+.6g mm, worst oscillation %.6g mm, "
        "worst iae %.4g\n",
        c.score.acceptable ? "acceptable" : "not acceptable", c.score.worst_width, c.score.worst_settling,
        c.score.worst_offset, c.score.worst_oscillation, c.score.worst_iae);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: tune_grid_compare v|q [P_FIRST:P_LAST:COUNT I_FIRST:I_LAST:COUNT]\n");
        return 2;
    }
    const bool mode_q = std::string_view(argv[1]) == "q";
    Axis p{0, 100, 101};
    Axis i{0, 200, 41};
    // Both axes are given or neither; the defaults make 101 x 41 = 4141 settings.
    if (argc == 4 && (!parse_axis(argv[2], p) || !parse_axis(argv[3], i))) {
        std::fprintf(stderr, "tune_grid_compare: an axis is FIRST:LAST:COUNT\n");
        return 2;
    }
    auto base = std::make_unique<ProcessState>();
    (mode_q ? load_q_actuated_set : load_v_actuated_set)(*base);
    DesignOptions request;
    request.margins = {{Field::D_Int_Err, 2}, {Field::Speed_Max_Err, 2}, {Field::Power_Q_Max_Err, 2}};
    // std::get throws when the variant holds another alternative. Nothing here catches it, so the
    // run ends rather than compare against a design or a tuning that was not made.
    const RobustDesign design = std::get<RobustDesign>(make_robust_design(*base, request));
    BatchEngine engine;
    // The search and the grid share this evaluator and its engine, so both are computed the same
    // way.
    const EvaluateBatch evaluate = batch_evaluator(engine);

    const auto started = std::chrono::steady_clock::now();
    const TuneResult tuned = std::get<TuneResult>(tune_gains(*base, design, TuneOptions{}, evaluate));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A reference into tuned.candidates, which must stay unchanged while it is used. The gains are
    // read by position further down, index 2 as D_Factor, so their order has to be P, I, D.
    const TuneCandidate& best = tuned.candidates[tuned.best];
    std::printf("%s-actuated set, margins 2 on D_Int_Err, Speed_Max_Err, Power_Q_Max_Err (%zu points)\n",
                mode_q ? "Q" : "V", design.points.size());
    std::printf("tune: %zu settings evaluated (%zu computations) in %.1f s on %u workers\n",
                tuned.candidates.size(), tuned.candidates.size() * design.points.size(), seconds,
                engine.workers());
    print_candidate("start", tuned.candidates[0]);
    print_candidate("tuned", best);

    // The grid at the tuned D_Factor, one row of I at a time.
    const double D = best.gains[2].value;
    std::vector<TuneCandidate> grid;
    for (int a = 0; a < p.count; ++a) {
        std::vector<std::vector<FieldSetting>> points;
        for (int b = 0; b < i.count; ++b) {
            for (const std::vector<FieldSetting>& plant : design.points) {
                std::vector<FieldSetting> point = {
                    {Field::P_Factor, p.at(a)}, {Field::I_Factor, i.at(b)}, {Field::D_Factor, D}};
                point.insert(point.end(), plant.begin(), plant.end());
                points.push_back(std::move(point));
            }
        }
        // Pid_On is set on a copy, so base stays as it was loaded.
        auto on = std::make_unique<ProcessState>(*base);
        on->Select_Graph |= Pid_On;
        // Results are matched to settings by position alone, so there must be one for each point,
        // in the order of points.
        const std::vector<Metrics> m = evaluate(*on, points, MetricOptions{});
        for (int b = 0; b < i.count; ++b) {
            TuneCandidate c;
            c.gains = {{Field::P_Factor, p.at(a)}, {Field::I_Factor, i.at(b)}, {Field::D_Factor, D}};
            c.score = score_candidate(
                std::span<const Metrics>(m).subspan(b * design.points.size(), design.points.size()), p.at(a),
                i.at(b), TuneRequirements{});
            c.stage = TuneStage::Scan;
            grid.push_back(std::move(c));
        }
        // The carriage return lets the progress overwrite itself, and stderr keeps it out of the
        // report on stdout.
        std::fprintf(stderr, "\rgrid row %d of %d", a + 1, p.count);
    }
    std::fprintf(stderr, "\n");
    // Kept parallel to grid, so the index that choose_best returns fits both vectors.
    std::vector<CandidateScore> scores;
    for (const TuneCandidate& c : grid) {
        scores.push_back(c.score);
    }
    std::printf("grid: P_Factor %g..%g (%d) x I_Factor %g..%g (%d) at D_Factor=%g, %zu settings\n", p.first,
                p.last, p.count, i.first, i.last, i.count, D, grid.size());
    print_candidate("grid", grid[choose_best(scores)]);
    const CandidateScore& grid_best = scores[choose_best(scores)];
    // Below zero the search found the narrower worst-case width, above zero the grid did.
    std::printf("tuned minus grid best: %+g codes of worst-case width\n",
                best.score.worst_width - grid_best.worst_width);
    return 0;
}
