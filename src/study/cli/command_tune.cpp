// tune: the gains that meet a line's requirements at every plant of a robustness design
// (offset, settling, overshoot, the operating point in range) with the widest worst-case
// range, searched on every core; the result recomputed as run computes it, the front of
// settling limits, and the settings file.

#include <QString>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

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
#include "study/field_values.h"
#include "study/map_csv.h"
#include "study/tune/batch_evaluator.h"

namespace {

const std::string Name = "tune";
// No setting meets the requirements, or none can.
constexpr int Exit_Not_Found = 1;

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
    if (names.empty()) {
        return std::vector<Field>{Field::P_Factor, Field::I_Factor, Field::D_Factor};
    }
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

// --structure: the free gains by letter; the others are set to 0.
struct Structure {
    std::vector<Field> free;
    std::vector<FieldSetting> zeroed;
};

std::variant<Structure, std::string> structure_of(const std::string& text)
{
    static const std::pair<const char*, std::vector<Field>> Structures[] = {
        {"PID", {Field::P_Factor, Field::I_Factor, Field::D_Factor}},
        {"PI", {Field::P_Factor, Field::I_Factor}},
        {"PD", {Field::P_Factor, Field::D_Factor}},
        {"P", {Field::P_Factor}},
        {"I", {Field::I_Factor}},
    };
    for (const auto& [name, free] : Structures) {
        if (text == name) {
            Structure s{free, {}};
            for (const Field g : {Field::P_Factor, Field::I_Factor, Field::D_Factor}) {
                if (std::find(free.begin(), free.end(), g) == free.end()) {
                    s.zeroed.push_back({g, 0});
                }
            }
            return s;
        }
    }
    return "--structure " + text +
           ": expected PID, PI, I, PD or P (the gains the search may change; the others "
           "are set to 0), e.g. --structure PI";
}

// A limit in mm or steps, or "none" where `none_allowed`; the message names the option.
std::variant<double, std::string> limit_of(const char* option, const std::string& text, bool none_allowed,
                                           std::optional<std::string> (*problem)(double), const char* example)
{
    if (none_allowed && text == "none") {
        return std::numeric_limits<double>::infinity();
    }
    const std::optional<double> value = parse_decimal(text);
    if (!value || std::isnan(*value)) {
        return std::string(option) + " " + text + ": expected a number" + (none_allowed ? " or none" : "") +
               ", e.g. " + option + " " + example;
    }
    if (auto p = problem(*value)) {
        return std::string(option) + " " + text + ": " + *p;
    }
    return *value;
}

// The requirements of the command line; the message names the option.
std::variant<TuneRequirements, std::string> requirements_of(const TuneCommandOptions& o)
{
    TuneRequirements r;
    auto response = response_request(o.response);
    if (const auto* problem = std::get_if<std::string>(&response)) {
        return *problem;
    }
    r.metrics = std::get<MetricOptions>(response);
    if (!o.offset_tol.empty()) {
        auto v = limit_of("--offset-tol", o.offset_tol, false, &offset_tolerance_problem, "0.001");
        if (const auto* problem = std::get_if<std::string>(&v)) {
            return *problem;
        }
        r.offset_tolerance = std::get<double>(v);
    }
    if (!o.settle.empty()) {
        auto v = limit_of("--settle", o.settle, true, &settle_problem, "100");
        if (const auto* problem = std::get_if<std::string>(&v)) {
            return *problem;
        }
        r.settle_steps = std::get<double>(v);
    }
    if (!o.max_overshoot.empty()) {
        auto v = limit_of("--max-overshoot", o.max_overshoot, true, &max_overshoot_problem, "0.01");
        if (const auto* problem = std::get_if<std::string>(&v)) {
            return *problem;
        }
        r.max_overshoot = std::get<double>(v);
    }
    const MetricInfo* rank = find_metric(o.rank_by);
    if (rank == nullptr || rank_by_problem(rank->metric)) {
        return "--rank-by " + o.rank_by + ": expected stable_width or quiet_width";
    }
    r.rank_by = rank->metric;
    return r;
}

// The best so far, for the progress bar.
std::string best_text(const TuneResult& so_far)
{
    const CandidateScore& s = so_far.candidates[so_far.best].score;
    return std::string(s.acceptable ? "best" : "nearest (not acceptable)") + ": width " +
           readable_value(s.worst_width, true) + ", settling " +
           (std::isinf(s.worst_settling) ? std::string("never") : readable_value(s.worst_settling, true));
}

std::string seconds_text(double seconds)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
    return std::string(text, written.ptr);
}

// The state computed as run computes it, and its metrics.
Metrics computed_as_run(ProcessState& ps, const MetricOptions& options)
{
    Search_Node_Mesh(ps);
    return compute_metrics(ps, options);
}

CandidateScore design_score(BatchEngine& engine, const ProcessState& settings, const RobustDesign& design,
                            const TuneRequirements& requirements)
{
    const PointResults results = compute_design(engine, settings, design, nullptr, {}, requirements.metrics);
    return score_candidate(results.metrics, settings.P_Factor, settings.I_Factor, requirements);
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
The rule:
  A setting is acceptable when, at every plant of the design (the nominal plant alone without
  --margin): the operating point lies inside the stable range and does not saturate;
  |final_offset| <= the offset tolerance (default one code_step_at_mark, the finest offset
  whole actuator codes allow; --offset-tol MM); the response settles into the band within
  --settle STEPS (defaults: a band of +-1 % of D_Ext, --band, and 50 steps); the overshoot
  stays within --max-overshoot MM (default none); and the controller acts (P_Factor or
  I_Factor not 0, and the time response moves a code at some plant).
  Acceptable settings rank by the worst-case --rank-by metric (default stable_width;
  quiet_width offered), then the lowest worst-case oscillation_at_mark, then the lowest
  worst-case iae. A setting that is not acceptable ranks below all acceptable ones, by how
  far it misses the requirements (each miss at each plant normalised to [0, 1) and summed),
  so that the search is led towards them.
  oscillation_at_mark is the loop's own peak-to-peak oscillation at the operating point (0
  when it rests on one code); noise_at_mark is the window's value, which then shows the set
  index below instead.
The front: for the settling limits 10, 20, 50, 100 steps and none, the best setting of all
those evaluated that meets the other requirements, so that a faster loop's cost in range
shows.
The search: the file's own gains; a scan of every combination of 0 and log-spaced levels
from 1 to 999 per free gain (about two fifths of the budget); a twelfth of the budget drawn
with --seed; then a pattern search on whole numbers from the three best settings, each
batch of settings computed on every core. Gains are whole numbers from 0 to 999 (what the
settings file loads). The same inputs give the same result on any number of workers, unless
--time-limit or Ctrl-C cuts the search short (the report says so).
The start and the tuned gains are computed again afterwards, as run and robust compute
them: the figures printed are those of the gains, not of the search's records.
Exit status: 0 with an acceptable setting; 1 when none was found (the best is printed with
what it misses; no --ini-out) or none can exist (the reason in one line); 2 for bad usage;
130 when interrupted.
)";

}  // namespace

CLI::App* add_tune_command(CLI::App& app, TuneCommandOptions& o)
{
    CLI::App* tune = app.add_subcommand(
        "tune",
        "Search the gains that meet the line's requirements (offset, settling, overshoot) at every plant of "
        "a "
        "robustness design with the widest worst-case range (Pid_On set), on every core; print them with "
        "the metrics before and after and the front of settling limits");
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
    tune->add_option("--structure", o.structure,
                     "The controller's structure: the gains the search may change, the others set to 0 "
                     "(PID, PI, I, PD or P; instead of --free)\n  e.g. --structure PI")
        ->type_name("PID|PI|I|PD|P");
    add_design_options(*tune, o.design, " and of the search's samples");
    add_response_options(*tune, o.response);
    tune->add_option(
            "--offset-tol", o.offset_tol,
            "Largest |final_offset| allowed at any plant, mm (default: that plant's code_step_at_mark, "
            "one actuator code's diameter step)\n  e.g. --offset-tol 0.002")
        ->type_name("MM");
    tune->add_option("--settle", o.settle,
                     "Steps within which the response must settle into the band at every plant, or none "
                     "(it must still end in the band) (default 50)\n  e.g. --settle 100")
        ->type_name("STEPS");
    tune->add_option("--max-overshoot", o.max_overshoot,
                     "Largest overshoot allowed at any plant, mm, or none (default none)\n  e.g. "
                     "--max-overshoot 0.01")
        ->type_name("MM");
    tune->add_option(
            "--rank-by", o.rank_by,
            "The worst-case width acceptable settings rank by: stable_width (default) or quiet_width")
        ->type_name("METRIC");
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
    tune->add_flag("--json", o.json,
                   "Print the result, the front and the metrics before and after as JSON instead of tables");
    tune->add_option("--csv", o.csv,
                     "Write the search's history: every setting evaluated with its worst cases\n  e.g. --csv "
                     "history.csv");
    tune->add_option("--plot", o.plot,
                     "Save the search's course and the time responses before and after, with D_Ext, the "
                     "band and the offset tolerance (PNG or PDF)\n  e.g. --plot tune.png");
    tune->add_option("--size", o.size, "Picture size WxH in pixels (default 1200x900)");
    tune->add_option("--jobs", o.jobs,
                     "Worker threads (default: every processor); the result does not depend on "
                     "it\n  e.g. --jobs 4");
    tune->footer(
        std::string(
            "\nExamples:\n"
            "  diameter_study tune --ini line.ini --margin D_Int_Err=2 --margin Speed_Max_Err=2 "
            "--margin Power_Q_Max_Err=2 --ini-out tuned.ini --plot tune.png\n"
            "  diameter_study tune --structure PI --settle 20 --band 0.5 --offset-tol 0.002\n"
            "  diameter_study tune --margin D_Int_Err=2 --rank-by quiet_width --json --csv history.csv\n") +
        Objective_Help);
    return tune;
}

int tune_command(const TuneCommandOptions& o)
{
    if (std::string problem = check_set_syntax(o.sets); !problem.empty()) {
        return usage_error(Name, problem);
    }
    if (!o.structure.empty() && !o.free.empty()) {
        return usage_error(Name, "--structure " + o.structure + " and --free " + joined(o.free) +
                                     ": give one of them (--structure sets the gains it leaves out to 0)");
    }
    Structure structure;
    if (!o.structure.empty()) {
        auto parsed = structure_of(o.structure);
        if (const auto* problem = std::get_if<std::string>(&parsed)) {
            return usage_error(Name, *problem);
        }
        structure = std::get<Structure>(parsed);
    }
    auto free = free_gains(o.free);
    if (const auto* problem = std::get_if<std::string>(&free)) {
        return usage_error(Name, *problem);
    }
    TuneOptions options;
    options.free = o.structure.empty() ? std::get<std::vector<Field>>(free) : structure.free;
    auto budget = budget_of(o.budget, options.free.size());
    if (const auto* problem = std::get_if<std::string>(&budget)) {
        return usage_error(Name, *problem);
    }
    options.budget = std::get<size_t>(budget);
    if (auto problem = time_limit_problem(o.time_limit)) {
        return usage_error(Name, "--time-limit " + metric_text(o.time_limit) + ": " + *problem);
    }
    options.time_limit = std::chrono::duration<double>(o.time_limit);
    auto requirements = requirements_of(o);
    if (const auto* problem = std::get_if<std::string>(&requirements)) {
        return usage_error(Name, *problem);
    }
    options.requirements = std::get<TuneRequirements>(requirements);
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
         {output_option_problem("--ini-out", o.ini_out), output_option_problem("--csv", o.csv),
          picture_option_problem(o.plot, true)}) {
        if (!problem.empty()) {
            return usage_error(Name, problem);
        }
    }

    std::unique_ptr<ProcessState> base = prepare_base(Name, o.ini, o.sets);
    apply_field_settings(*base, structure.zeroed);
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
        // Within a batch the bar counts its settings as their plants finish.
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
        return Exit_Interrupted;
    }
    if (!result.no_hope.empty()) {
        std::fprintf(stderr, "diameter_study tune: no gains can be acceptable: %s; nothing written\n",
                     result.no_hope.c_str());
        return Exit_Not_Found;
    }

    // Both sides computed again from the states their settings files would hold.
    const TuneRequirements& req = options.requirements;
    TuneReport report;
    auto start = std::make_unique<ProcessState>(*base);
    apply_candidate(*start, result.candidates.front());
    auto tuned = std::make_unique<ProcessState>(*base);
    apply_candidate(*tuned, result.candidates[result.best]);
    auto start_run = std::make_unique<ProcessState>(*start);
    auto tuned_run = std::make_unique<ProcessState>(*tuned);
    report.start = {start.get(), design_score(engine, *start, design, req),
                    computed_as_run(*start_run, req.metrics)};
    report.tuned = {tuned.get(), design_score(engine, *tuned, design, req),
                    computed_as_run(*tuned_run, req.metrics)};

    report.label = o.ini;
    report.description = design_description(*base, design_options, design);
    report.plants = design.points.size();
    report.free = options.free;
    report.requirements = req;
    report.D_Ext = base->D_Ext;
    report.result = &result;
    report.front = tune_front(result);
    report.search = "search: " + std::to_string(result.candidates.size()) + " settings evaluated (" +
                    std::to_string(result.candidates.size() * design.points.size()) + " computations in " +
                    std::to_string(result.batches) + " batches) in " + seconds_text(seconds) + " s on " +
                    std::to_string(engine.workers()) + " workers; budget " + std::to_string(options.budget) +
                    ", seed " + std::to_string(options.seed);
    if ((base->Select_Graph & Pid_On) == 0) {
        report.notes.push_back(
            "the settings file has the controller off; the start is its gains with Pid_On set");
    }
    for (const FieldSetting& zero : structure.zeroed) {
        report.notes.push_back("--structure " + o.structure + ": " + field_info(zero.field).name +
                               " set to 0");
    }
    if (!std::isnan(req.metrics.noise_tolerance) || req.metrics.band_percent != Default_Band_Percent) {
        report.notes.push_back(response_options_text(req.metrics, base->D_Ext));
    }
    if (result.time_limit_reached) {
        report.notes.push_back("the time limit cut the search short: another machine may find other gains");
    }
    if (result.stopped) {
        report.notes.push_back("Ctrl-C stopped the search: the best of the settings evaluated so far");
    }
    const bool found = report.tuned.design.acceptable;
    if (!found && !o.ini_out.empty()) {
        report.notes.push_back("no acceptable setting: --ini-out not written");
    }
    const std::string text = o.json ? tune_json(report) : tune_table(report);
    std::fwrite(text.data(), 1, text.size(), stdout);

    if (!o.csv.empty()) {
        if (std::string problem = write_output_file(o.csv, QByteArray::fromStdString(tune_csv(report)));
            !problem.empty()) {
            return usage_error(Name, "--csv: " + problem);
        }
    }
    if (found && !o.ini_out.empty()) {
        if (!replace_file_contents(QString::fromStdString(o.ini_out), settings_file_text(*tuned))) {
            return usage_error(Name, "--ini-out: cannot write '" + o.ini_out + "'");
        }
        if (std::string difference = reload_difference(o.ini_out, *tuned); !difference.empty()) {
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
        picture.start_score = report.start.design;
        picture.tuned_score = report.tuned.design;
        picture.requirements = req;
        ensure_picture_application();
        if (std::string problem = save_tune_picture(picture, o.plot, size); !problem.empty()) {
            return usage_error(Name, "--plot: " + problem);
        }
    }
    if (result.stopped) {
        return Exit_Interrupted;
    }
    if (!found) {
        std::fprintf(stderr,
                     "diameter_study tune: no acceptable setting in %zu settings; the best misses: %s\n",
                     result.candidates.size(), misses_text(report.tuned.design, report.plants, req).c_str());
        return Exit_Not_Found;
    }
    return 0;
}
