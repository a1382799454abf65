// tune: the gains that meet a line's requirements at every plant of a robustness design
// (offset, settling, overshoot, the operating point in range) with the widest worst-case
// range, searched on every core; the result recomputed as run computes it, the front of
// settling limits, and the settings file.

#include <QString>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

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

namespace dc::cli {

using dc::tune::apply_candidate;
using dc::tune::batch_evaluator;
using dc::tune::budget_problem;
using dc::tune::CandidateScore;
using dc::tune::compute_design;
using dc::tune::DesignOptions;
using dc::tune::EvaluateBatch;
using dc::tune::free_gains_problem;
using dc::tune::RobustDesign;
using dc::tune::score_candidate;
using dc::tune::tune_front;
using dc::tune::tune_gains;
using dc::tune::TuneOptions;
using dc::tune::TuneRequirements;
using dc::tune::TuneResult;

using dc::study::apply_field_settings;
using dc::study::BatchEngine;
using dc::study::compute_metrics;
using dc::study::Default_Band_Percent;
using dc::study::FieldSetting;
using dc::study::MetricOptions;
using dc::study::Metrics;
using dc::study::PointResults;

using dc::persist::settings_file_text;

using dc::model::Field;
using dc::model::field_info;
using dc::model::find_field;
using dc::model::Pid_On;
using dc::model::ProcessState;
using dc::model::Search_Node_Mesh;

namespace {

const std::string Tune_Command = "tune";
// No setting meets the requirements, or none can.
constexpr int Exit_Not_Found = 1;

// Puts the comma before every name but the first: "a" and "b" give "a,b", and an empty list gives
// an empty text.
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ",") + name;
    }
    return text;
}

// The free gains by name (each a known field); the message names --free.
std::variant<std::vector<Field>, std::string> free_gains(const std::vector<std::string>& names)
{
    // Each lookup is dereferenced directly, so an unknown name must have been refused earlier.
    // What is tested here is whether the fields may be freed together.
    std::vector<Field> free;
    for (const std::string& name : names) {
        free.push_back(find_field(name)->field);
    }
    if (auto problem = free_gains_problem(free)) {
        return "--free " + joined(names) + ": " + *problem;
    }
    return free;
}

// The best so far, for the progress bar.
std::string best_text(const TuneResult& so_far)
{
    // `best` is an index into the candidates, so at least one must exist. An infinite worst
    // settling means that some plant does not settle, and it is shown as "never" instead of a
    // number.
    const CandidateScore& s = so_far.candidates[so_far.best].score;
    return std::string(s.acceptable ? "best" : "nearest (not acceptable)") + ": width " +
           readable_value(s.worst_width, true) + ", settling " +
           (std::isinf(s.worst_settling) ? std::string("never") : readable_value(s.worst_settling, true));
}

// The state computed as run computes it, and its metrics.
Metrics computed_as_run(ProcessState& ps, const MetricOptions& options)
{
    // Changes the state passed in. A caller that still needs the plain settings must hand over a
    // copy.
    Search_Node_Mesh(ps);
    return compute_metrics(ps, options);
}

CandidateScore design_score(BatchEngine& engine, const ProcessState& settings, const RobustDesign& design,
                            const TuneRequirements& requirements)
{
    // Computes the setting at every plant and reduces the results to one score. The gains P_Factor
    // and I_Factor are read from `settings`, so a candidate must have been applied to it first.
    const PointResults results = compute_design(engine, settings, design, nullptr, {}, requirements.metrics);
    return score_candidate(results.metrics, settings.P_Factor, settings.I_Factor, requirements);
}

}  // namespace

// Fixes the free gains, the budget and the design, searches, then recomputes the start and the
// best candidate before reporting them. An acceptable result gives status 0 and an unacceptable
// one Exit_Not_Found. An interrupted search reports its best so far and returns the interruption's
// status. The settings file is written only for an acceptable result.
int tune_command(const TuneCommandOptions& o)
{
    // Stays empty when the gains come from --free. Its list of zeroed fields then changes nothing
    // in the base state and adds no notes.
    Structure structure;
    TuneOptions options;
    if (!o.structure.empty()) {
        structure = structure_request(o.structure);
        options.free = structure.free;
    } else {
        auto free = free_gains(o.free);
        if (const auto* problem = std::get_if<std::string>(&free)) {
            return usage_error(Tune_Command, *problem);
        }
        options.free = std::get<std::vector<Field>>(free);
    }
    // The check depends on how many gains are free, so it has to follow the choice above.
    if (auto problem = budget_problem(o.budget, options.free.size())) {
        return usage_error(Tune_Command, "--budget " + std::to_string(o.budget) + ": " + *problem);
    }
    options.budget = o.budget;
    options.time_limit = std::chrono::duration<double>(o.time_limit);
    options.requirements = requirements_request(o.requirements, o.response);
    const DesignOptions design_options = design_request(o.design);
    // One seed serves both the design and the search, so the seed shown in the report covers both.
    options.seed = design_options.seed;
    const QSize size = *parse_size(o.size);

    std::unique_ptr<ProcessState> base = prepare_base(Tune_Command, o.ini, o.sets);
    // The zeroed gains go into the base before the design is laid around it. The start and each
    // result are built from copies of this base, so the zeros carry through to the settings file.
    apply_field_settings(*base, structure.zeroed);
    auto made = design_around(*base, design_options);
    if (const auto* problem = std::get_if<std::string>(&made)) {
        return usage_error(Tune_Command, *problem);
    }
    const RobustDesign& design = std::get<RobustDesign>(made);

    const std::atomic<bool>& interrupted = install_interrupt_flag();
    // The search gets the address of the flag, so that a signal ends it early with the candidates
    // it already has.
    options.stop = &interrupted;
    // The same engine serves the search and the later recomputation of the two settings.
    BatchEngine engine(o.jobs);
    const auto started = std::chrono::steady_clock::now();
    std::variant<TuneResult, std::string> searched;
    {
        // The bar lives only in this block, so it is gone before any message or result is printed.
        ProgressBar progress("settings");
        progress.set_time_limit(o.time_limit);
        // Shared by the two callbacks below: the search callback sets the count and the best text,
        // and the batch callback adds the progress inside the current batch.
        size_t evaluated = 0;
        std::string best;
        // Within a batch the bar counts its settings as their plants finish.
        const EvaluateBatch evaluate = batch_evaluator(engine, &interrupted, [&](size_t done, size_t) {
            // `done` counts plants, and the whole-number division turns them into finished
            // settings. With 20 plants per setting, 50 settings evaluated and 45 plants done, the
            // bar shows 50 + 2 = 52.
            progress.update(evaluated + done / design.points.size(), options.budget, best);
        });
        searched = tune_gains(*base, design, options, evaluate, [&](const TuneResult& so_far, size_t budget) {
            evaluated = so_far.candidates.size();
            best = best_text(so_far);
            progress.update(evaluated, budget, best);
        });
    }
    // Measured before the recomputation below, so the time in the report is that of the search
    // alone.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (const auto* problem = std::get_if<std::string>(&searched)) {
        return usage_error(Tune_Command, *problem);  // checked above already
    }
    const TuneResult& result = std::get<TuneResult>(searched);
    // The code below takes the first and the best candidate, so an empty list has to end here.
    if (result.candidates.empty()) {
        std::fprintf(stderr,
                     "diameter_study tune: interrupted before the start was computed; nothing written\n");
        return interrupted_exit_status();
    }
    // The search may find that no gains can meet the requirements. The reason is printed and
    // nothing is written, which differs from a search that merely found no acceptable setting and
    // is still reported.
    if (!result.no_hope.empty()) {
        std::fprintf(stderr, "diameter_study tune: no gains can be acceptable: %s; nothing written\n",
                     result.no_hope.c_str());
        return Exit_Not_Found;
    }

    // Both sides computed again from the states their settings files would hold.
    const TuneRequirements& req = options.requirements;
    TuneReport report;
    // The first candidate is the start of the search, and it is applied to a copy of the base.
    // Start and tuned thus differ only by what apply_candidate changes.
    auto start = std::make_unique<ProcessState>(*base);
    apply_candidate(*start, result.candidates.front());
    auto tuned = std::make_unique<ProcessState>(*base);
    apply_candidate(*tuned, result.candidates[result.best]);
    // The full computation gets its own copies. `start` and `tuned` keep the plain settings for
    // scoring, the gains text and the settings file, while the two `_run` states hold the curves
    // for the picture.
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
    // The report borrows the result and the two states, so they must outlive its last use.
    report.result = &result;
    report.front = tune_front(result);
    // The number of computations is settings times plants: 200 settings at 50 plants make 10000.
    // The two recomputed settings are not counted.
    report.search = "search: " + std::to_string(result.candidates.size()) + " settings evaluated (" +
                    std::to_string(result.candidates.size() * design.points.size()) + " computations in " +
                    std::to_string(result.batches) + " batches) in " + seconds_text(seconds, 1) + " s on " +
                    std::to_string(engine.workers()) + " workers; budget " + std::to_string(options.budget) +
                    ", seed " + std::to_string(options.seed);
    // Tested on the base, which still has the controller bit as loaded.
    if ((base->Select_Graph & Pid_On) == 0) {
        report.notes.push_back(
            "the settings file has the controller off; the start is its gains with Pid_On set");
    }
    for (const FieldSetting& zero : structure.zeroed) {
        report.notes.push_back("--structure " + o.structure + ": " + field_info(zero.field).name +
                               " set to 0");
    }
    // NaN equals nothing, not even itself, so isnan is needed here. The note appears only when a
    // noise tolerance is set or the band differs from the default.
    if (!std::isnan(req.metrics.noise_tolerance) || req.metrics.band_percent != Default_Band_Percent) {
        report.notes.push_back(response_options_text(req.metrics, base->D_Ext));
    }
    // Reaching the time limit is only noted. The incomplete mark and the exit status further down
    // depend on `stopped` alone.
    if (result.time_limit_reached) {
        report.notes.push_back("the time limit cut the search short: another machine may find other gains");
    }
    if (result.stopped) {
        report.notes.push_back(interrupting_signal_name() +
                               " stopped the search: the best of the settings evaluated so far");
    }
    // Decided by the recomputed score, not by the one the search recorded, so the settings file,
    // the notes and the exit status agree with the figures reported.
    const bool found = report.tuned.design.acceptable;
    if (!found && !o.ini_out.empty()) {
        report.notes.push_back("no acceptable setting: --ini-out not written");
    }
    const std::string incomplete =
        result.stopped ? incomplete_text(result.candidates.size(), options.budget, "settings") : "";
    std::string text = o.json ? tune_json(report) : tune_table(report);
    // The position assumes that the JSON begins with its brace: 1 puts the mark behind it, and 0
    // puts the table's mark on a line above everything else.
    if (result.stopped) {
        // JSON has no comments: there the mark is a member of its own.
        text.insert(o.json ? 1 : 0, o.json ? "\"incomplete\": \"" + incomplete + "\",\n "
                                           : "# incomplete: " + incomplete + "\n");
    }
    if (std::string problem = write_standard_output(text); !problem.empty()) {
        return usage_error(Tune_Command, problem);
    }

    if (!o.csv.empty()) {
        std::string csv = tune_csv(report);
        if (result.stopped) {
            mark_csv_incomplete(csv, "# incomplete: " + incomplete + "\n");
        }
        if (std::string problem = write_csv_output(o.csv, csv); !problem.empty()) {
            return usage_error(Tune_Command, problem);
        }
    }
    // A setting that misses the requirements never reaches the settings file, although the table,
    // the CSV and the picture still show it.
    if (found && !o.ini_out.empty()) {
        if (std::string problem = write_output_file(o.ini_out, settings_file_text(*tuned));
            !problem.empty()) {
            return usage_error(Tune_Command, "--ini-out: " + problem);
        }
        // Read back only from a file: a FIFO or a device is never read.
        if (std::string difference = is_regular_output(o.ini_out) ? reload_difference(o.ini_out, *tuned) : "";
            !difference.empty()) {
            // A difference is only noted on standard error. It does not change the exit status,
            // because the file has been written.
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
        // The gains come from the plain states and the curves from the computed copies. The
        // picture holds pointers to those copies, so they must live until it is saved.
        picture.start = {"start: " + gains_text(*start), start_run.get()};
        picture.tuned = {"tuned: " + gains_text(*tuned), tuned_run.get()};
        picture.start_score = report.start.design;
        picture.tuned_score = report.tuned.design;
        picture.requirements = req;
        picture.whole_response = o.whole_response;
        ensure_picture_application();
        if (std::string problem = save_tune_picture(picture, o.plot, size); !problem.empty()) {
            return usage_error(Tune_Command, "--plot: " + problem);
        }
    }
    // Comes before the test of `found`: an interrupted search returns the interruption's status
    // even when its best setting is acceptable.
    if (result.stopped) {
        return interrupted_exit_status();
    }
    // Reached after the other outputs are written, so the best unacceptable setting can still be
    // studied there. The message names the requirements it misses.
    if (!found) {
        std::fprintf(stderr,
                     "diameter_study tune: no acceptable setting in %zu settings; the best misses: %s\n",
                     result.candidates.size(), misses_text(report.tuned.design, report.plants, req).c_str());
        return Exit_Not_Found;
    }
    return 0;
}

}  // namespace dc::cli
