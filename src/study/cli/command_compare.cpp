// compare: several settings files computed side by side.

#include <algorithm>
#include <cstdio>

#include "study/batch_engine.h"
#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/metrics_text.h"
#include "study/cli/output_file.h"
#include "study/cli/pictures.h"
#include "model/fast_sweep.h"

namespace {
const std::string Name = "compare";
}

CLI::App* add_compare_command(CLI::App& app, CompareOptions& o)
{
    CLI::App* compare = app.add_subcommand("compare",
                                           "The metrics of several settings files side by side, "
                                           "differences marked; on request one picture of them all");
    compare
        ->add_option("files", o.files,
                     "Two or more settings files (never written)\n"
                     "  e.g. line3.ini line3-tuned.ini")
        ->required();
    compare
        ->add_option("--set", o.sets,
                     "FIELD=VALUE applied to every file after its load; repeatable\n"
                     "  e.g. --set Marker=0.3")
        ->allow_extra_args(false);
    compare->add_flag("--json", o.json, "Print the metrics as a JSON array instead of a table");
    compare->add_option("--plot", o.plot,
                        "Save the time responses and the noise along the set range, overlaid, "
                        "one colour per file (PNG or PDF)\n  e.g. --plot compare.png");
    compare->add_option("--size", o.size,
                        "Picture size WxH in pixels (default 1200x900)\n  e.g. --size 1600x1000");
    return compare;
}

int compare_command(const CompareOptions& o)
{
    if (o.files.size() < 2) {
        return usage_error(Name, "files: give two or more settings files, e.g. compare a.ini b.ini");
    }
    if (std::string problem = size_option_problem(o.size); !problem.empty()) {
        return usage_error(Name, problem);
    }
    const QSize size = *parse_size(o.size);
    if (std::string problem = check_set_syntax(o.sets); !problem.empty()) {
        return usage_error(Name, problem);
    }
    if (std::string problem = picture_option_problem(o.plot, true); !problem.empty()) {
        return usage_error(Name, problem);
    }

    std::vector<std::unique_ptr<ProcessState>> states;
    for (const std::string& file : o.files) {
        states.push_back(prepare_base(Name, file, o.sets));
    }
    BatchEngine engine(std::min<unsigned>(static_cast<unsigned>(states.size()), available_workers()));
    engine.run(states.size(), [&](size_t i, ProcessState&) { Search_Node_Mesh_Fast(*states[i], 1); });

    std::vector<LabelledMetrics> columns;
    std::vector<ComparedState> compared;
    for (size_t i = 0; i < states.size(); ++i) {
        columns.push_back({o.files[i], compute_metrics(*states[i])});
        compared.push_back({o.files[i], states[i].get()});
    }
    const std::string text = o.json ? metrics_json(columns) : metrics_table(columns);
    if (std::string problem = write_standard_output(text); !problem.empty()) {
        return usage_error(Name, problem);
    }

    if (!o.plot.empty()) {
        ensure_picture_application();
        if (std::string problem = save_compare_picture(compared, o.plot, size); !problem.empty()) {
            return usage_error(Name, "--plot: " + problem);
        }
    }
    return 0;
}
