// tune: the gains with the widest stable range that holds over a robustness design, searched
// on every core; the result recomputed as run computes it, and written as a settings file.

#include <QString>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "model/search_node_mesh.h"
#include "persist/settings_writer.h"
#include "study/cli/base_state.h"
#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/interrupt.h"
#include "study/cli/metrics_text.h"
#include "study/cli/output_file.h"
#include "study/cli/pictures.h"
#include "study/cli/progress.h"
#include "study/cli/tune_text.h"
#include "study/map_csv.h"
#include "study/tune/batch_evaluator.h"

namespace {

const std::string Name = "tune";

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ",") + name;
    }
    return text;
}

// The free gains by name; the message names --free.
std::variant<std::vector<Field>, std::string> free_gains(const std::vector<std::string>& names)
{
    std::vector<Field> free;
    for (const std::string& name : names) {
        const FieldInfo* info = find_field(name);
        if (info == nullptr) {
            return "--free " + joined(names) + ": unknown field '" + name +
                   "'; the free gains are P_Factor, I_Factor and D_Factor";
        }
        free.push_back(info->field);
    }
    if (auto problem = free_gains_problem(free)) {
        return "--free " + joined(names) + ": " + *problem;
    }
    return free;
}

std::variant<size_t, std::string> budget_of(const std::string& text, size_t free_count)
{
    if (text.empty()) {
        return Default_Tune_Budget;
    }
    size_t budget = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), budget);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return "--budget " + text + ": expected a whole number of settings, e.g. --budget 600";
    }
    if (auto problem = budget_problem(budget, free_count)) {
        return "--budget " + text + ": " + *problem;
    }
    return budget;
}

// The best so far, for the progress bar.
std::string best_text(const TuneResult& so_far)
{
    const CandidateScore& s = so_far.candidates[so_far.best].score;
    return "best: width " + readable_value(s.worst_width, true) + ", noise " +
           readable_value(s.worst_noise, false) + " mm";
}

std::string seconds_text(double seconds)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
    return std::string(text, written.ptr);
}

// The state computed as run computes it, and its metrics.
Metrics computed_as_run(ProcessState& ps)
{
    Search_Node_Mesh(ps);
    return compute_metrics(ps);
}

CandidateScore design_score(BatchEngine& engine, const ProcessState& settings, const RobustDesign& design)
{
    const PointResults results = compute_design(engine, settings, design);
    return score_candidate(results.metrics, settings.P_Factor, settings.I_Factor);
}

// "" when `path` loads back into `expected`'s persisted values, else the first that differs.
std::string reload_difference(const std::string& path, const ProcessState& expected)
{
    const std::unique_ptr<ProcessState> loaded = load_study_base_state(path);
    for (const FieldInfo& info : persisted_fields()) {
        const double want = field_value(expected, info.field);
        const double got = field_value(*loaded, info.field);
        if (!(want == got) && !(std::isnan(want) && std::isnan(got))) {
            return std::string(info.name) + " loads as " + metric_text(got) + " instead of " +
                   metric_text(want);
        }
    }
    return {};
}

const char* const Objective_Help = R"(
How the gains are ranked:
  1. The worst-case stable_width over the plants of the design (the nominal plant alone
     without --margin), provided the operating point lies inside the stable range at every
     plant. Among the settings within one code of the widest, the lowest worst-case
     noise_at_mark wins.
  2. A setting whose operating point lies outside the stable range at some plant ranks
     below every setting where it lies inside everywhere (fewer such plants first, then
     width); one whose operating point saturates at some plant ranks below those (fewer
     saturated plants first).
  3. An idle controller ranks last: P_Factor and I_Factor both 0, or gains so weak that the
     time response keeps its first actuator code at every plant. Such a loop never
     saturates, so on width alone it would look best while it does not control at all.
The search: the file's own gains, a scan of about a quarter of the budget drawn with
--seed, NLopt's DIRECT-L over the free gains for about three eighths, then NLopt's Sbplx
from the best settings while the budget lasts. Gains are whole numbers from 0 to 999 (what
the settings file loads). The same seed and budget give the same result on any number of
workers, unless --time-limit or Ctrl-C cuts the search short (the report says so).
The start and the tuned gains are computed again afterwards, as run and robust compute
them: the figures printed are those of the gains, not of the search's records.
)";

}  // namespace

CLI::App* add_tune_command(CLI::App& app, TuneCommandOptions& o)
{
    CLI::App* tune = app.add_subcommand(
        "tune",
        "Search the gains for the widest stable range that holds over the plants of a robustness design "
        "(Pid_On set), on every core; print them with the metrics before and after");
    tune->add_option("--ini", o.ini,
                     "Settings file of the base state and of the start's gains (default sys.ini; "
                     "never written)");
    tune->add_option("--set", o.sets,
                     "FIELD=VALUE applied to the base state; repeatable\n  e.g. --set Marker=0.3")
        ->allow_extra_args(false);
    tune->add_option("--free", o.free,
                     "The gains the search may change, comma-separated (default all three); the "
                     "others keep their values\n  e.g. --free P_Factor,I_Factor")
        ->delimiter(',')
        ->type_name("GAINS");
    add_design_options(*tune, o.design, " and of the search's scan");
    tune->add_option("--budget", o.budget,
                     "Settings to evaluate at most, each computed at every plant of the design (default " +
                         std::to_string(Default_Tune_Budget) +
                         "; at least 5 per free gain + 3)\n  e.g. --budget 200")
        ->type_name("N");
    tune->add_option("--time-limit", o.time_limit,
                     "Stop the search after this many seconds (default 0: no limit); "
                     "the result then depends on the machine's speed\n  e.g. "
                     "--time-limit 30")
        ->type_name("SECONDS");
    tune->add_option("--ini-out", o.ini_out,
                     "Write the settings file that loads with the tuned gains and Pid_On set, "
                     "every other value as loaded\n  e.g. --ini-out tuned.ini");
    tune->add_option("--plot", o.plot,
                     "Save the search's course and the time responses before and after (PNG or "
                     "PDF)\n  e.g. --plot tune.png");
    tune->add_option("--size", o.size, "Picture size WxH in pixels (default 1200x900)");
    tune->add_option("--jobs", o.jobs,
                     "Worker threads (default: every processor); the result does not depend on "
                     "it\n  e.g. --jobs 4");
    tune->footer(
        std::string("\nExamples:\n"
                    "  diameter_study tune --ini line.ini --margin D_Int_Err=2 --margin Speed_Max_Err=2 "
                    "--margin Power_Q_Max_Err=2 --ini-out tuned.ini --plot tune.png\n"
                    "  diameter_study tune --free P_Factor,I_Factor --budget 200 --set D_Factor=0\n") +
        Objective_Help);
    return tune;
}

int tune_command(const TuneCommandOptions& o)
{
    if (std::string problem = check_set_syntax(o.sets); !problem.empty()) {
        return usage_error(Name, problem);
    }
    auto free = free_gains(o.free);
    if (const auto* problem = std::get_if<std::string>(&free)) {
        return usage_error(Name, *problem);
    }
    TuneOptions options;
    options.free = std::get<std::vector<Field>>(free);
    auto budget = budget_of(o.budget, options.free.size());
    if (const auto* problem = std::get_if<std::string>(&budget)) {
        return usage_error(Name, *problem);
    }
    options.budget = std::get<size_t>(budget);
    if (auto problem = time_limit_problem(o.time_limit)) {
        return usage_error(Name, "--time-limit " + metric_text(o.time_limit) + ": " + *problem);
    }
    options.time_limit = std::chrono::duration<double>(o.time_limit);
    auto request = design_request(o.design);
    if (const auto* problem = std::get_if<std::string>(&request)) {
        return usage_error(Name, *problem);
    }
    const DesignOptions& design_options = std::get<DesignOptions>(request);
    options.seed = design_options.seed;
    if (std::string problem = size_option_problem(o.size); !problem.empty()) {
        return usage_error(Name, problem);
    }
    const QSize size = *parse_size(o.size);
    for (const std::string& problem :
         {output_option_problem("--ini-out", o.ini_out), picture_option_problem(o.plot, true)}) {
        if (!problem.empty()) {
            return usage_error(Name, problem);
        }
    }

    std::unique_ptr<ProcessState> base = prepare_base(Name, o.ini, o.sets);
    auto made = design_around(*base, design_options);
    if (const auto* problem = std::get_if<std::string>(&made)) {
        return usage_error(Name, *problem);
    }
    const RobustDesign& design = std::get<RobustDesign>(made);

    const std::atomic<bool>& interrupted = install_interrupt_flag();
    options.stop = &interrupted;
    BatchEngine engine(o.jobs);
    const auto started = std::chrono::steady_clock::now();
    std::variant<TuneResult, std::string> searched;
    {
        ProgressBar progress("settings");
        progress.set_time_limit(o.time_limit);
        size_t evaluated = 0;
        std::string best;
        // Within a batch (the scan's is large) the bar counts its settings as their plants finish.
        const EvaluateBatch evaluate = batch_evaluator(engine, &interrupted, [&](size_t done, size_t) {
            progress.update(evaluated + done / design.points.size(), options.budget, best);
        });
        searched = tune_gains(*base, design, options, evaluate, [&](const TuneResult& so_far, size_t budget) {
            evaluated = so_far.candidates.size();
            best = best_text(so_far);
            progress.update(evaluated, budget, best);
        });
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (const auto* problem = std::get_if<std::string>(&searched)) {
        return usage_error(Name, *problem);  // checked above already
    }
    const TuneResult& result = std::get<TuneResult>(searched);
    if (result.candidates.empty()) {
        std::fprintf(stderr,
                     "diameter_study tune: interrupted before the start was computed; nothing written\n");
        return interrupted_exit_status();
    }

    // Both sides computed again from the states their settings files would hold.
    TuneReport report;
    auto start = std::make_unique<ProcessState>(*base);
    apply_candidate(*start, result.candidates.front());
    auto tuned = std::make_unique<ProcessState>(*base);
    apply_candidate(*tuned, result.candidates[result.best]);
    auto start_run = std::make_unique<ProcessState>(*start);
    auto tuned_run = std::make_unique<ProcessState>(*tuned);
    report.start = {start.get(), design_score(engine, *start, design), computed_as_run(*start_run)};
    report.tuned = {tuned.get(), design_score(engine, *tuned, design), computed_as_run(*tuned_run)};

    report.label = o.ini;
    report.description = design_description(*base, design_options, design);
    report.plants = design.points.size();
    report.free = options.free;
    report.search = "search: " + std::to_string(result.candidates.size()) + " settings evaluated (" +
                    std::to_string(result.candidates.size() * design.points.size()) + " computations) in " +
                    seconds_text(seconds) + " s on " + std::to_string(engine.workers()) +
                    " workers; budget " + std::to_string(options.budget) + ", seed " +
                    std::to_string(options.seed);
    if ((base->Select_Graph & Pid_On) == 0) {
        report.notes.push_back(
            "the settings file has the controller off; the start is its gains with Pid_On set");
    }
    if (result.time_limit_reached) {
        report.notes.push_back("the time limit cut the search short: another machine may find other gains");
    }
    if (result.stopped) {
        report.notes.push_back(interrupting_signal_name() +
                               " stopped the search: the best of the settings evaluated so far");
    }
    const std::string text =
        (result.stopped ? incomplete_line(result.candidates.size(), options.budget, "settings") : "") +
        tune_table(report);
    if (std::string problem = write_standard_output(text); !problem.empty()) {
        return usage_error(Name, problem);
    }

    if (!o.ini_out.empty()) {
        if (std::string problem = write_output_file(o.ini_out, settings_file_text(*tuned));
            !problem.empty()) {
            return usage_error(Name, "--ini-out: " + problem);
        }
        // Read back only from a file: a FIFO or a device is never read.
        if (std::string difference = is_regular_output(o.ini_out) ? reload_difference(o.ini_out, *tuned) : "";
            !difference.empty()) {
            std::fprintf(stderr,
                         "diameter_study tune: note: in %s %s (the file keeps 6 significant digits): run on "
                         "it differs from the figures above\n",
                         o.ini_out.c_str(), difference.c_str());
        }
    }
    if (!o.plot.empty()) {
        TunePicture picture;
        picture.label = o.ini;
        picture.design = report.description;
        picture.result = &result;
        picture.start = {"start: " + gains_text(*start), start_run.get()};
        picture.tuned = {"tuned: " + gains_text(*tuned), tuned_run.get()};
        picture.start_width = report.start.design.worst_width;
        picture.tuned_width = report.tuned.design.worst_width;
        ensure_picture_application();
        if (std::string problem = save_tune_picture(picture, o.plot, size); !problem.empty()) {
            return usage_error(Name, "--plot: " + problem);
        }
    }
    return result.stopped ? interrupted_exit_status() : 0;
}
