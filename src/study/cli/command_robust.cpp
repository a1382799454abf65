// robust: the base state computed for every plant of a robustness design (the deviations
// varied within margins), and how each metric holds up over them.

#include <cstdio>

#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/output_file.h"
#include "study/cli/interrupt.h"
#include "study/cli/pictures.h"
#include "study/cli/study_runs.h"
#include "study/cli/robust_text.h"

namespace dc::cli {

using dc::tune::DesignOptions;
using dc::tune::RobustDesign;
using dc::tune::summarize_design;

using dc::study::Metric;
using dc::study::MetricOptions;
using dc::study::Metrics;
using dc::study::PointResults;

using dc::model::ProcessState;

namespace {
const std::string Robust_Command = "robust";
}

// Computes the design once and derives the standard output, the CSV and the picture from one
// report. After an interruption these are still made from the plants that finished, each output is
// marked incomplete, and the exit status tells of the signal. The outputs are written in that
// order, and the first that fails ends the command.
int robust_command(const RobustOptions& o)
{
    const MetricOptions metric_options = response_request(o.response);
    const QSize size = *parse_size(o.size);

    std::unique_ptr<ProcessState> base = prepare_base(Robust_Command, o.ini, o.sets);
    auto made = run_robust(*base, o.design, metric_options, o.jobs);
    if (const auto* problem = std::get_if<std::string>(&made)) {
        return usage_error(Robust_Command, *problem);
    }
    // `run` and the three references below point into the object owned by `made`, which must stay
    // alive to the end of the function.
    RobustRun& run = *std::get<std::unique_ptr<RobustRun>>(made);
    const DesignOptions& options = run.options;
    const RobustDesign& design = run.design;
    PointResults& results = run.results;
    // The engine hands out the plants in order and finishes those it started: what is done
    // after a stop is the first plants, the report of a smaller design.
    const bool complete = results.done_count == design.points.size();
    // With no plant finished there is nothing to summarize, so this returns before any output is
    // opened.
    if (results.done_count == 0) {
        std::fprintf(stderr,
                     "diameter_study robust: interrupted by %s before the first plant; nothing written\n",
                     interrupting_signal_name().c_str());
        return interrupted_exit_status();
    }
    // The copy is cut to the finished plants while `design` keeps its full size for the counts in
    // the messages. With 40 of 100 plants done, `done_design` holds 40 points and the text still
    // says 100.
    RobustDesign done_design = design;
    done_design.points.resize(results.done_count);
    // Cut to the same length as the points, so that entry i of the metrics belongs to point i of
    // the design.
    results.metrics.resize(results.done_count);
    const std::string incomplete =
        complete ? "" : incomplete_text(results.done_count, design.points.size(), "plants");

    RobustReport report;
    report.label = o.ini;
    report.description = design_description(*base, options, design);
    report.response = response_options_text(metric_options, base->D_Ext);
    report.base = base.get();
    report.design = &done_design;
    // Moved, not copied: the summaries and the picture below read the metrics from the report.
    // `results` is still good for its count.
    report.metrics = std::move(results.metrics);
    report.summaries = summarize_design(report.metrics);
    std::string text = o.json ? robust_json(report) : robust_table(report);
    // Position 1 is just behind the opening brace of the JSON. The text {"a": 1} becomes one whose
    // first member is "incomplete", followed by a comma and "a". The table takes its mark at
    // position 0, as a line of its own. The JSON must begin with the brace and have at least one
    // more member.
    if (!complete) {
        // JSON has no comments: there the mark is a member of its own.
        text.insert(o.json ? 1 : 0, o.json ? "\"incomplete\": \"" + incomplete + "\",\n "
                                           : "# incomplete: " + incomplete + "\n");
    }
    if (std::string problem = write_standard_output(text); !problem.empty()) {
        return usage_error(Robust_Command, problem);
    }

    if (!o.csv.empty()) {
        std::string csv = robust_csv(report);
        if (!complete) {
            mark_csv_incomplete(csv, "# incomplete: " + incomplete + "\n");
        }
        if (std::string problem = write_csv_output(o.csv, csv); !problem.empty()) {
            return usage_error(Robust_Command, problem);
        }
    }
    if (!o.plot.empty()) {
        RobustPicture picture;
        picture.label = o.ini;
        // The description is that of the full design, so the picture names the shortfall beside
        // it.
        picture.design = report.description + (complete ? "" : "; incomplete: " + incomplete);
        for (const Metrics& m : report.metrics) {
            picture.widths.push_back(m[Metric::stable_width]);
            picture.noises.push_back(m[Metric::noise_at_mark]);
        }
        ensure_picture_application();
        if (std::string problem = save_robust_picture(picture, o.plot, size); !problem.empty()) {
            return usage_error(Robust_Command, "--plot: " + problem);
        }
    }
    // Tested last, so that an interrupted run first delivers what it has.
    if (!complete) {
        std::fprintf(
            stderr,
            "diameter_study robust: interrupted by %s; %zu of %zu plants written, marked incomplete\n",
            interrupting_signal_name().c_str(), results.done_count, design.points.size());
        return interrupted_exit_status();
    }
    return 0;
}

}  // namespace dc::cli
