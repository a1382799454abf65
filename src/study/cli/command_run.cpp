// run: one computation from the base state, its metrics and, on request, the window's
// export block, the settings file of the window's exit step, the engineering figure and the
// window's picture.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "model/search_node_mesh.h"
#include "model/time_response.h"
#include "persist/export_text.h"
#include "persist/local_clock.h"
#include "persist/settings_writer.h"
#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/metrics_text.h"
#include "study/cli/output_file.h"
#include "study/cli/pictures.h"
#include "study/fit/response_file.h"

namespace dc::cli {

using dc::fit::response_file_text;

using dc::study::compute_metrics;

using dc::persist::current_local_time;
using dc::persist::export_block;
using dc::persist::settings_file_text;

using dc::model::Array_Size;
using dc::model::compute_time_response;
using dc::model::ProcessState;
using dc::model::Search_Node_Mesh;

namespace {
const std::string Run_Command = "run";

// The response file of `base`'s time response: its codes from the time response alone (the same
// bits as the whole computation's), the settings line those under which it was taken.
std::string response_text(const ProcessState& base)
{
    // Works on a copy because the time response writes into the state it is given.
    auto computed = std::make_unique<ProcessState>(base);
    std::vector<double> codes(Array_Size);
    compute_time_response(*computed, codes.data());
    // A second, untouched copy receives only the response curve. Anything else the computation
    // changed in `computed` thus stays out of the settings line of the file.
    auto taken = std::make_unique<ProcessState>(base);
    std::copy(computed->data_Point_Kz_out, computed->data_Point_Kz_out + Array_Size,
              taken->data_Point_Kz_out);
    return response_file_text("diameter_study run", *taken, codes.data());
}
}  // namespace

// Computes one state and feeds each requested output from it. The metrics go to standard output
// first, then come the files in a fixed order. The first output that fails ends the command, and
// those before it remain written.
int run_command(const RunOptions& o)
{
    std::unique_ptr<ProcessState> ps = prepare_base(Run_Command, o.ini, o.sets);
    // Taken before the full computation because it copies `*ps`, which must still be as loaded.
    // Moved below the next line, it would start from a state already computed.
    const std::string response = o.response.empty() ? std::string() : response_text(*ps);
    Search_Node_Mesh(*ps);
    // A list with one entry, because the table and JSON writers take any number of labelled
    // columns.
    const std::vector<LabelledMetrics> result{{o.ini, compute_metrics(*ps)}};
    const std::string text = o.json ? metrics_json(result) : metrics_table(result);
    if (std::string problem = write_standard_output(text); !problem.empty()) {
        return usage_error(Run_Command, problem);
    }

    // This block is appended to the file, so repeated runs collect in it. The settings and
    // response files below are written by write_output_file instead.
    if (!o.export_file.empty()) {
        const std::tm local = current_local_time();
        if (std::string problem = append_output_file(o.export_file, export_block(*ps, local));
            !problem.empty()) {
            return usage_error(Run_Command, "--export: " + problem);
        }
    }
    // The settings are written from the state after the computation, not from the one that was
    // loaded.
    if (!o.ini_out.empty()) {
        if (std::string problem = write_output_file(o.ini_out, settings_file_text(*ps)); !problem.empty()) {
            return usage_error(Run_Command, "--ini-out: " + problem);
        }
    }
    // Only the writing happens here; the text was fixed before the computation.
    if (!o.response.empty()) {
        if (std::string problem = write_output_file(o.response, QByteArray::fromStdString(response));
            !problem.empty()) {
            return usage_error(Run_Command, "--response: " + problem);
        }
    }
    if (!o.plot.empty()) {
        ensure_picture_application();
        // The figure only points at the computed state, so `ps` has to outlive the saving.
        const RunFigure figure{ps.get(), o.ini, o.whole_response};
        const QSize size = *parse_size(o.size.empty() ? Run_Figure_Size : o.size);
        if (std::string problem = save_run_figure(figure, o.plot, size); !problem.empty()) {
            return usage_error(Run_Command, "--plot: " + problem);
        }
    }
    if (!o.plot_window.empty()) {
        ensure_picture_application();
        // Without --size each of the two pictures has its own default, which is why the size is
        // resolved separately for each. A given --size applies to both.
        const QSize size = *parse_size(o.size.empty() ? Window_Picture_Size : o.size);
        if (std::string problem = save_window_picture(*ps, o.plot_window, size); !problem.empty()) {
            return usage_error(Run_Command, "--plot-window: " + problem);
        }
    }
    return 0;
}

}  // namespace dc::cli
