// robust: the base state computed for every plant of a robustness design (the deviations
// varied within margins), and how each metric holds up over them.

#include <cstdio>

#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/pictures.h"
#include "study/cli/robust_text.h"
#include "study/cli/study_runs.h"

namespace {
const std::string Name = "robust";
}

int robust_command(const RobustOptions& o)
{
    const QSize size = *parse_size(o.size);

    std::unique_ptr<ProcessState> base = prepare_base(Name, o.ini, o.sets);
    auto made = run_robust(*base, o.ini, o.design, o.jobs);
    if (const auto* problem = std::get_if<std::string>(&made)) {
        return usage_error(Name, *problem);
    }
    const RobustRun& run = *std::get<std::unique_ptr<RobustRun>>(made);
    if (!run.complete()) {
        std::fprintf(stderr, "diameter_study robust: interrupted after %zu of %zu plants; nothing written\n",
                     run.done_count, run.design.points.size());
        return Exit_Interrupted;
    }
    const RobustReport& report = run.report;
    const std::string text = o.json ? robust_json(report) : robust_table(report);
    std::fwrite(text.data(), 1, text.size(), stdout);

    if (!o.csv.empty()) {
        if (std::string problem = write_csv_output(o.csv, robust_csv(report)); !problem.empty()) {
            return usage_error(Name, problem);
        }
    }
    if (!o.plot.empty()) {
        ensure_picture_application();
        if (std::string problem = save_robust_picture(robust_picture_of(run), o.plot, size);
            !problem.empty()) {
            return usage_error(Name, "--plot: " + problem);
        }
    }
    return 0;
}
