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

namespace dc::cli {

using dc::study::available_workers;
using dc::study::BatchEngine;
using dc::study::compute_metrics;

using dc::model::ProcessState;
using dc::model::Search_Node_Mesh_Fast;

namespace {
const std::string Compare_Command = "compare";
}

// The metrics are printed before the picture is drawn, so a picture that fails still leaves the
// figures on standard output.
int compare_command(const CompareOptions& o)
{
    // The dereference needs no test: size_option_problem has judged a given --size, and the
    // default set in add_compare lies within the range.
    const QSize size = *parse_size(o.size);

    std::vector<std::unique_ptr<ProcessState>> states;
    for (const std::string& file : o.files) {
        states.push_back(prepare_base(Compare_Command, file, o.sets));
    }
    BatchEngine engine(std::min<unsigned>(static_cast<unsigned>(states.size()), available_workers()));
    // Each task fills its own states[i] and ignores the state the engine hands it, because the
    // results are read again below for the metrics and the picture.
    engine.run(states.size(), [&](size_t i, ProcessState&) { Search_Node_Mesh_Fast(*states[i], 1); });

    std::vector<LabelledMetrics> columns;
    std::vector<ComparedState> compared;
    for (size_t i = 0; i < states.size(); ++i) {
        columns.push_back({o.files[i], compute_metrics(*states[i])});
        // A bare pointer into states, which must stay alive until save_compare_picture returns.
        compared.push_back({o.files[i], states[i].get()});
    }
    const std::string text = o.json ? metrics_json(columns) : metrics_table(columns);
    if (std::string problem = write_standard_output(text); !problem.empty()) {
        return usage_error(Compare_Command, problem);
    }

    if (!o.plot.empty()) {
        ensure_picture_application();
        if (std::string problem = save_compare_picture(compared, o.whole_response, o.plot, size);
            !problem.empty()) {
            return usage_error(Compare_Command, "--plot: " + problem);
        }
    }
    return 0;
}

}  // namespace dc::cli
