// robust: the base state computed for every plant of a robustness design (the deviations
// varied within margins), and how each metric holds up over them.

#include <cstdio>

#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/interrupt.h"
#include "study/cli/pictures.h"
#include "study/cli/progress.h"
#include "study/cli/robust_text.h"
#include "study/tune/batch_evaluator.h"

namespace {
const std::string Name = "robust";
}

int robust_command(const RobustOptions& o)
{
    const MetricOptions metric_options = response_request(o.response);
    const QSize size = *parse_size(o.size);

    std::unique_ptr<ProcessState> base = prepare_base(Name, o.ini, o.sets);
    const DesignOptions options = design_request(o.design);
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
        if (std::string problem = write_csv_output(o.csv, robust_csv(report)); !problem.empty()) {
            return usage_error(Name, problem);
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
