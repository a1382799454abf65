// run: one computation from the base state, its metrics and, on request, the window's
// export block, the settings file of the window's exit step and the window's picture.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <ctime>

#include "model/search_node_mesh.h"
#include "persist/export_text.h"
#include "persist/settings_writer.h"
#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/metrics_text.h"
#include "study/cli/output_file.h"
#include "study/cli/pictures.h"

namespace {
const std::string Name = "run";
}

CLI::App* add_run_command(CLI::App& app, RunOptions& o)
{
    CLI::App* run = app.add_subcommand("run",
                                       "One computation from the settings file: its metrics, and on request "
                                       "the window's export, settings file and plot picture");
    run->add_option("--ini", o.ini,
                    "Settings file to start from (default sys.ini; never written)\n"
                    "  e.g. --ini line3.ini");
    run->add_option("--set", o.sets,
                    "FIELD=VALUE after the load, as typed into the window; repeatable\n"
                    "  e.g. --set P_Factor=35 --set Select_Graph=320")
        ->allow_extra_args(false);
    run->add_flag("--json", o.json, "Print the metrics as JSON instead of a table");
    run->add_option("--export", o.export_file,
                    "Append the window's export block (\"File\" button) of this result to FILE\n"
                    "  e.g. --export data/data_150623.txt");
    run->add_option("--ini-out", o.ini_out,
                    "Write the settings file the window's exit step would write after "
                    "this computation\n  e.g. --ini-out after.ini");
    run->add_option("--plot", o.plot,
                    "Save the window's plot picture, every curve shown, as PNG\n"
                    "  e.g. --plot result.png");
    run->add_option("--size", o.size,
                    "Picture size WxH in pixels (default 1237x542, the window's plot)\n"
                    "  e.g. --size 1600x700");
    return run;
}

int run_command(const RunOptions& o)
{
    if (std::string problem = size_option_problem(o.size); !problem.empty()) {
        return usage_error(Name, problem);
    }
    const QSize size = *parse_size(o.size);
    if (std::string problem = check_set_syntax(o.sets); !problem.empty()) {
        return usage_error(Name, problem);
    }
    for (const std::string& problem :
         {output_option_problem("--export", o.export_file), output_option_problem("--ini-out", o.ini_out),
          picture_option_problem(o.plot, false)}) {
        if (!problem.empty()) {
            return usage_error(Name, problem);
        }
    }

    std::unique_ptr<ProcessState> ps = prepare_base(Name, o.ini, o.sets);
    Search_Node_Mesh(*ps);
    const std::vector<LabelledMetrics> result{{o.ini, compute_metrics(*ps)}};
    const std::string text = o.json ? metrics_json(result) : metrics_table(result);
    if (std::string problem = write_standard_output(text); !problem.empty()) {
        return usage_error(Name, problem);
    }

    if (!o.export_file.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        if (std::string problem = append_output_file(o.export_file, export_block(*ps, local));
            !problem.empty()) {
            return usage_error(Name, "--export: " + problem);
        }
    }
    if (!o.ini_out.empty()) {
        if (std::string problem = write_output_file(o.ini_out, settings_file_text(*ps)); !problem.empty()) {
            return usage_error(Name, "--ini-out: " + problem);
        }
    }
    if (!o.plot.empty()) {
        ensure_picture_application();
        if (std::string problem = save_run_picture(*ps, o.plot, size); !problem.empty()) {
            return usage_error(Name, "--plot: " + problem);
        }
    }
    return 0;
}
