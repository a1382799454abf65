// report: one HTML page to hand on: the settings, the metrics and the engineering figure of
// one computation, and on request the robustness over a design, a map and a comparison.

#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>

#include "model/fast_sweep.h"
#include "model/parameter_fields.h"
#include "model/search_node_mesh.h"
#include "persist/local_clock.h"
#include "project_version.h"
#include "study/batch_engine.h"
#include "study/cli/command_common.h"
#include "study/cli/interrupt.h"
#include "study/cli/commands.h"
#include "study/cli/json_text.h"
#include "study/cli/metrics_text.h"
#include "study/cli/output_file.h"
#include "study/cli/picture_parts.h"
#include "study/cli/report_html.h"
#include "study/cli/study_runs.h"
#include "study/tune/robust_summary.h"

namespace dc::cli {

using dc::tune::MetricSummary;
using dc::tune::summarize_design;

using dc::study::available_workers;
using dc::study::BatchEngine;
using dc::study::compute_metrics;
using dc::study::Grid;
using dc::study::Metric;
using dc::study::metric_table;
using dc::study::MetricInfo;
using dc::study::MetricOptions;
using dc::study::Metrics;
using dc::study::Shard;

using dc::persist::current_local_time;

using dc::model::field_value;
using dc::model::FieldInfo;
using dc::model::Mode_Q;
using dc::model::persisted_fields;
using dc::model::Pid_On;
using dc::model::ProcessState;
using dc::model::Search_Node_Mesh;
using dc::model::Search_Node_Mesh_Fast;

namespace {
const std::string Report_Command = "report";

// The pictures' sizes in the page (scaled to the column's width).
const QSize Figure_Size(1100, 950);
const QSize Compare_Size(1100, 800);
const QSize Robust_Size(1100, 500);
const QSize Map_Size(1100, 520);

// Gives one value two texts, the readable one and the JSON number, so that both come from the same
// double. `integral` affects only the readable one.
ReportCell number_cell(double value, bool integral)
{
    return {readable_value(value, integral), json_number(value)};
}

// Renders into memory, so the picture becomes text inside the page and no separate image file is
// made.
std::string svg_of(QCustomPlot& plot, QSize size)
{
    QByteArray bytes;
    render_plot(plot, size, PictureFormat::Svg, bytes);
    return bytes.toStdString();
}

// The classic locale keeps the format the same whatever the global locale is.
std::string local_time_text()
{
    const std::tm local = current_local_time();
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&local, "%Y-%m-%d %H:%M");
    return text.str();
}

// Takes the values from the state, not from the file's text, so changes made by --set show up
// here. It needs the base state before any computation. Both texts of a value are the JSON number,
// unlike the metric cells, which use a readable form for the first.
ReportSection settings_section(const ProcessState& base, const std::string& ini)
{
    ReportTable table{"The values of " + ini + " as loaded", {"field", "value", "unit"}, {}};
    for (const FieldInfo& info : persisted_fields()) {
        const double value = field_value(base, info.field);
        table.rows.push_back({{info.name, ""}, {json_number(value), json_number(value)}, {info.unit, ""}});
    }
    return {"settings",
            "Settings",
            "The settings file as the window loads it (with the --set changes), the base of every "
            "computation below.",
            {table},
            {},
            {}};
}

// One value column per entry, as run --json and compare --json give them.
ReportTable metrics_table_of(const std::vector<LabelledMetrics>& entries, const std::string& caption)
{
    // The header and each row are built in the same order: the name, one cell per entry, the unit.
    // One entry thus gives three columns and four entries give six. A new column must be added to
    // both loops at the same place.
    ReportTable table{caption, {"metric"}, {}};
    for (const LabelledMetrics& entry : entries) {
        table.header.push_back(entry.label);
    }
    table.header.emplace_back("unit");
    for (const MetricInfo& info : metric_table()) {
        std::vector<ReportCell> row{{info.name, ""}};
        for (const LabelledMetrics& entry : entries) {
            row.push_back(number_cell(entry.metrics[info.metric], info.integral));
        }
        row.push_back({info.unit, ""});
        table.rows.push_back(std::move(row));
    }
    return table;
}

ReportTable robust_table_of(const RobustReport& report)
{
    ReportTable table{"Every metric over the " + std::to_string(report.design->points.size()) + " plants",
                      {"metric", "nominal", "worst", "worst plant", "p5", "p50", "p95", "undefined", "unit"},
                      {}};
    for (const MetricInfo& info : metric_table()) {
        // The summaries are indexed by the metric's enumerator number, so there must be one for
        // each metric in the table.
        const MetricSummary& s = report.summaries[static_cast<int>(info.metric)];
        // A metric may have no worst plant. The cell then reads "none" with "null" as its second
        // text, whereas an index of 7 gives "7" for both.
        const std::string worst_plant = s.worst_index ? std::to_string(*s.worst_index) : "null";
        table.rows.push_back({{info.name, ""},
                              number_cell(s.nominal, info.integral),
                              number_cell(s.worst, info.integral),
                              {s.worst_index ? worst_plant : "none", worst_plant},
                              number_cell(s.p5, info.integral),
                              number_cell(s.p50, info.integral),
                              number_cell(s.p95, info.integral),
                              {std::to_string(s.undefined_count), std::to_string(s.undefined_count)},
                              {info.unit, ""}});
    }
    return table;
}

// Shared by the robustness and the map parts. Both call it before the output file is touched, so
// an interrupted report leaves no partial page and any earlier sections are dropped with it.
int interrupted()
{
    std::fprintf(stderr, "diameter_study report: interrupted by %s; nothing written\n",
                 interrupting_signal_name().c_str());
    return interrupted_exit_status();
}

}  // namespace

// Builds the page in memory section by section: the settings and one computation always, then
// robustness, map and comparison on request. Each part starts from the same uncomputed base state.
// The file is written once at the very end, so an early return for a bad request or an
// interruption leaves no page behind.
int report_command(const ReportOptions& o)
{
    // Options that only make sense together are checked first, before any settings file is loaded
    // or computed.
    if (o.map && o.x.empty()) {
        return usage_error(Report_Command, "--map: the map's axes are missing; give --x (and --y)");
    }
    if (!o.map && !o.x.empty()) {
        return usage_error(Report_Command, "--x: only with --map");
    }
    if (!o.robust && !o.design.margins.empty()) {
        return usage_error(Report_Command, "--margin: only with --robust");
    }
    const std::vector<Metric> metrics = std::get<std::vector<Metric>>(parse_metric_list(o.metric));
    // Starts as an empty Grid so that the variant holds a valid alternative without --map. It is
    // read further down only when a map was asked for.
    std::variant<Grid, std::string> grid = Grid{};
    if (o.map) {
        grid = map_grid(o.x, o.y);
        if (const auto* problem = std::get_if<std::string>(&grid)) {
            return usage_error(Report_Command, *problem);
        }
    }
    // QCustomPlot is a widget, and Qt needs an application object before the first widget is
    // created. The sections below create their plots between computations, so this comes ahead of
    // them all.
    ensure_picture_application();

    std::unique_ptr<ProcessState> base = prepare_base(Report_Command, o.ini, o.sets);
    // The computation changes the state it is given, so it works on a copy. `base` stays as
    // loaded, because the settings table, the robustness run, the map and the comparison all begin
    // from it.
    auto computed = std::make_unique<ProcessState>(*base);
    Search_Node_Mesh(*computed);
    const Metrics run_metrics = compute_metrics(*computed);

    Report report;
    report.title = "Diameter control study of " + o.ini;
    // The mode and the controller state are read from single bits of Select_Graph. Mark is cut to
    // its whole part by the cast, so 120.9 would be shown as 120.
    report.facts = {
        "Made by diameter_study " + std::string(Project_Version) + " on " + local_time_text() + ".",
        std::string((computed->Select_Graph & Mode_Q) != 0 ? "Q-actuated" : "V-actuated") +
            " mode, controller " + ((computed->Select_Graph & Pid_On) != 0 ? "on" : "off") +
            ", operating point Mark " + std::to_string(static_cast<int>(computed->Mark)) + "."};
    report.sections.push_back(settings_section(*base, o.ini));

    ReportSection run{
        "run",
        "One computation",
        "The metrics of one computation from the settings, as diameter_study run prints them, and "
        "its figure: the time response at the operating point against D_Ext and the settling band, "
        "the noise along the set range (logarithmic) with the stable range shaded, and the "
        "actuator code and its quantization error along the set range.",
        {metrics_table_of({{o.ini, run_metrics}}, "The metrics of " + o.ini)},
        {},
        {}};
    {
        // The inner block ends the plot's life once its SVG text has been taken, so the widget is
        // not kept through the longer computations that follow.
        auto plot = build_run_figure({computed.get(), o.ini, o.whole_response});
        run.figures.push_back(svg_of(*plot, Figure_Size));
        run.figure_captions.push_back("The engineering figure of " + o.ini + ".");
    }
    // `run` is moved from here and must not be used afterwards.
    report.sections.push_back(std::move(run));

    if (o.robust) {
        auto made = run_robust(*base, o.design, MetricOptions{}, o.jobs);  // the band of run and compare
        if (const auto* problem = std::get_if<std::string>(&made)) {
            return usage_error(Report_Command, *problem);
        }
        // The reference points into the object owned by `made`, so `made` has to live as long as
        // `run` and the pointers taken from it below.
        RobustRun& run = *std::get<std::unique_ptr<RobustRun>>(made);
        // Percentiles and worst cases over part of the design would not match the description of
        // the whole. The report therefore gives up here, where the robust command would write a
        // marked partial result.
        if (!run.complete()) {
            return interrupted();
        }
        RobustReport robust;
        robust.label = o.ini;
        robust.description = design_description(*base, run.options, run.design);
        robust.base = base.get();
        robust.design = &run.design;
        // The metrics are moved out of the run, so everything after this line must read them from
        // `robust`. The summaries are made from the moved vector for that reason.
        robust.metrics = std::move(run.results.metrics);
        robust.summaries = summarize_design(robust.metrics);
        ReportSection section{
            "robust",
            "Robustness",
            "How the setting holds up when the plant is not what the deviation boxes say: every "
            "metric over " +
                robust.description +
                ", with its nominal value, its worst case and the plant that gave it, and its "
                "percentiles, as diameter_study robust --json gives them.",
            {robust_table_of(robust)},
            {},
            {}};
        RobustPicture picture{o.ini, robust.description, {}, {}};
        // One width and one noise are added per plant, so equal positions in the two lists belong
        // to the same plant.
        for (const Metrics& m : robust.metrics) {
            picture.widths.push_back(m[Metric::stable_width]);
            picture.noises.push_back(m[Metric::noise_at_mark]);
        }
        auto plot = build_robust_picture(picture);
        section.figures.push_back(svg_of(*plot, Robust_Size));
        section.figure_captions.push_back("How stable_width and noise_at_mark spread over the plants.");
        report.sections.push_back(std::move(section));
    }

    if (o.map) {
        const Grid& map_grid_value = std::get<Grid>(grid);
        MapPicture picture = empty_map_picture(map_grid_value, metrics, *base, o.ini);
        // The default Shard asks for the whole grid, not a part of it. The callback needs only the
        // picture, since the page has no table of the map's rows.
        const MapRun map = run_map(*base, map_grid_value, Shard{}, o.jobs,
                                   [&](size_t point, const Metrics& m) { add_map_point(picture, point, m); });
        if (!map.complete()) {
            return interrupted();
        }
        // The grid has one axis or two, and the text follows: the first axis alone, or both joined
        // by "and". It serves the section's text and the caption alike.
        std::string axes = map_grid_value.axes[0].text;
        if (map_grid_value.axes.size() == 2) {
            axes += " and " + map_grid_value.axes[1].text;
        }
        ReportSection section{
            "map",
            "Map",
            "The metrics over a grid of settings (" + axes +
                "), one independent computation per point from the settings above, as "
                "diameter_study map draws them; the circled cross or the dashed line is the "
                "settings file's own point.",
            {},
            {},
            {}};
        auto plot = build_map_picture(picture, Map_Size);
        section.figures.push_back(svg_of(*plot, Map_Size));
        section.figure_captions.push_back("The map of " + o.metric + " over " + axes + ".");
        report.sections.push_back(std::move(section));
    }

    if (!o.compare.empty()) {
        std::vector<std::unique_ptr<ProcessState>> states;
        std::vector<std::string> labels{o.ini};
        // The report's own file comes first, as a fresh copy, so its column and curves precede
        // those of the files named. `labels` and `states` grow together and must keep matching
        // positions.
        states.push_back(std::make_unique<ProcessState>(*base));
        for (const std::string& file : o.compare) {
            // The --set changes apply to each compared file as well, so a field set there has the
            // same value on both sides of the comparison.
            states.push_back(prepare_base(Report_Command, file, o.sets));
            labels.push_back(file);
        }
        // More workers than states would have nothing to do. Four states on 16 available workers
        // give 4, and on 2 they give 2. The cast brings the count to the unsigned type that
        // std::min compares.
        BatchEngine engine(std::min<unsigned>(static_cast<unsigned>(states.size()), available_workers()));
        // Each task works in place on its own entry of `states` and ignores the state the engine
        // offers, so tasks never touch the same state. The vector must not grow while they run.
        engine.run(states.size(), [&](size_t i, ProcessState&) { Search_Node_Mesh_Fast(*states[i], 1); });
        std::vector<LabelledMetrics> columns;
        std::vector<ComparedState> compared;
        // Read only after the engine's run has returned. `compared` holds plain pointers into
        // `states`, which must therefore outlive the building of the picture.
        for (size_t i = 0; i < states.size(); ++i) {
            columns.push_back({labels[i], compute_metrics(*states[i])});
            compared.push_back({labels[i], states[i].get()});
        }
        ReportSection section{
            "compare",
            "Comparison",
            "The settings file beside the others named, each computed on its own as "
            "diameter_study compare does: the metrics side by side, the time responses and the "
            "noise along the set range overlaid, one colour per file.",
            {metrics_table_of(columns, "The metrics side by side")},
            {},
            {}};
        auto plot = build_compare_picture(compared, o.whole_response);
        section.figures.push_back(svg_of(*plot, Compare_Size));
        section.figure_captions.push_back("The files compared.");
        report.sections.push_back(std::move(section));
    }

    // The only write of the command. A file that cannot be written ends it through usage_error, as
    // a bad option does.
    if (std::string problem = write_output_file(o.out, QByteArray::fromStdString(report_html(report)));
        !problem.empty()) {
        return usage_error(Report_Command, "--out: " + problem);
    }
    return 0;
}

}  // namespace dc::cli
