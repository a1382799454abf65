// robust: the base state computed for every plant of a robustness design (the deviations
// varied within margins), and how each metric holds up over them.

#include <cstdio>

#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/interrupt.h"
#include "study/cli/output_file.h"
#include "study/cli/pictures.h"
#include "study/cli/progress.h"
#include "study/cli/robust_text.h"
#include "study/tune/batch_evaluator.h"

namespace {
const std::string Name = "robust";
}

CLI::App* add_robust_command(CLI::App& app, RobustOptions& o)
{
    CLI::App* robust = app.add_subcommand(
        "robust",
        "How the setting holds up when the plant is not what the deviation boxes say: every metric over "
        "plants whose deviations vary within margins, nominal, worst case and percentiles");
    robust->add_option("--ini", o.ini, "Settings file of the base state (default sys.ini; never written)");
    robust
        ->add_option("--set", o.sets,
                     "FIELD=VALUE applied to the base state; repeatable\n  e.g. --set P_Factor=35")
        ->allow_extra_args(false);
    add_design_options(*robust, o.design, "");
    add_response_options(*robust, o.response);
    robust->add_flag("--json", o.json, "Print the summary as JSON instead of a table");
    robust->add_option("--csv", o.csv,
                       "Write every plant: its number, the three deviations, then every metric\n"
                       "  e.g. --csv plants.csv");
    robust->add_option("--plot", o.plot,
                       "Save histograms of stable_width and noise_at_mark over the plants, the "
                       "nominal plant marked (PNG or PDF)\n  e.g. --plot robust.png");
    robust->add_option("--size", o.size, "Picture size WxH in pixels (default 1200x600)");
    robust->add_option("--jobs", o.jobs, "Worker threads (default: every processor)\n  e.g. --jobs 4");
    return robust;
}

int robust_command(const RobustOptions& o)
{
    if (std::string problem = check_set_syntax(o.sets); !problem.empty()) {
        return usage_error(Name, problem);
    }
    auto request = design_request(o.design);
    if (const auto* problem = std::get_if<std::string>(&request)) {
        return usage_error(Name, *problem);
    }
    auto response = response_request(o.response);
    if (const auto* problem = std::get_if<std::string>(&response)) {
        return usage_error(Name, *problem);
    }
    const MetricOptions& metric_options = std::get<MetricOptions>(response);
    if (std::string problem = size_option_problem(o.size); !problem.empty()) {
        return usage_error(Name, problem);
    }
    const QSize size = *parse_size(o.size);
    for (const std::string& problem :
         {output_option_problem("--csv", o.csv), picture_option_problem(o.plot, true)}) {
        if (!problem.empty()) {
            return usage_error(Name, problem);
        }
    }

    std::unique_ptr<ProcessState> base = prepare_base(Name, o.ini, o.sets);
    const DesignOptions& options = std::get<DesignOptions>(request);
    auto made = design_around(*base, options);
    if (const auto* problem = std::get_if<std::string>(&made)) {
        return usage_error(Name, *problem);
    }
    const RobustDesign& design = std::get<RobustDesign>(made);

    const std::atomic<bool>& interrupted = install_interrupt_flag();
    PointResults results;
    {
        BatchEngine engine(o.jobs);
        ProgressBar progress;
        results = compute_design(
            engine, *base, design, &interrupted,
            [&progress](size_t done, size_t count) { progress.update(done, count); }, metric_options);
    }
    if (results.done_count < design.points.size()) {
        std::fprintf(stderr, "diameter_study robust: interrupted after %zu of %zu plants; nothing written\n",
                     results.done_count, design.points.size());
        return Exit_Interrupted;
    }

    RobustReport report;
    report.label = o.ini;
    report.description = design_description(*base, options, design);
    report.response = response_options_text(metric_options, base->D_Ext);
    report.base = base.get();
    report.design = &design;
    report.metrics = std::move(results.metrics);
    report.summaries = summarize_design(report.metrics);
    const std::string text = o.json ? robust_json(report) : robust_table(report);
    std::fwrite(text.data(), 1, text.size(), stdout);

    if (!o.csv.empty()) {
        if (std::string problem = write_output_file(o.csv, QByteArray::fromStdString(robust_csv(report)));
            !problem.empty()) {
            return usage_error(Name, "--csv: " + problem);
        }
    }
    if (!o.plot.empty()) {
        RobustPicture picture;
        picture.label = o.ini;
        picture.design = report.description;
        for (const Metrics& m : report.metrics) {
            picture.widths.push_back(m[Metric::stable_width]);
            picture.noises.push_back(m[Metric::noise_at_mark]);
        }
        ensure_picture_application();
        if (std::string problem = save_robust_picture(picture, o.plot, size); !problem.empty()) {
            return usage_error(Name, "--plot: " + problem);
        }
    }
    return 0;
}
