// fit: the plant deviations for which the model's time response comes closest to responses
// recorded on the line, what the records determine of them, the settings file of the fitted
// plant and the margins to study and tune it with.

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "model/search_node_mesh.h"
#include "persist/settings_writer.h"
#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/fit_picture.h"
#include "study/cli/fit_text.h"
#include "study/cli/interrupt.h"
#include "study/cli/metrics_text.h"
#include "study/cli/output_file.h"
#include "study/cli/pictures.h"
#include "study/field_values.h"
#include "study/fit/export_record.h"
#include "study/fit/record_text.h"
#include "study/fit/response_file.h"

namespace dc::cli {

using dc::fit::check_fit;
using dc::fit::Deviation_Fields;
using dc::fit::ExportRecord;
using dc::fit::fit_response;
using dc::fit::FitOptions;
using dc::fit::FitResult;
using dc::fit::parse_export_record;
using dc::fit::parse_response_record;
using dc::fit::RecordError;
using dc::fit::ResponseRecord;
using dc::fit::split_lines;
using dc::fit::trimmed;

using dc::study::apply_field_settings;
using dc::study::BatchEngine;
using dc::study::compute_metrics;
using dc::study::FieldSetting;
using dc::study::Metrics;

using dc::persist::settings_file_text;

using dc::model::Field;
using dc::model::field_info;
using dc::model::find_field;
using dc::model::Mode_Q;
using dc::model::ProcessState;
using dc::model::Search_Node_Mesh;

namespace {

const std::string Fit_Command = "fit";

// A record is at most 4096 rows; a log with many columns is still far below this.
constexpr std::streamsize Largest_Record_Bytes = 64 << 20;

// One record with the label that the report prints for it. fit_command splits the pairs into two
// vectors in which the same index means the same record.
struct LoadedRecord {
    ResponseRecord record;
    FitRecordLabel label;
};

// The window's export file begins with a block's line "#" alone; a response file with "#"
// comments followed by text, or with its header.
bool is_export_text(std::string_view text)
{
    // The first 256 bytes are enough to judge the first line, so a long log is not split twice.
    // The empty test protects front().
    const std::vector<std::string_view> lines = split_lines(text.substr(0, 256));
    return !lines.empty() && trimmed(lines.front()) == "#";
}

// The records of the command line, each read whole; the message is "FILE:LINE: CAUSE" or names
// the option.
std::variant<std::vector<LoadedRecord>, std::string> read_records(const FitCommandOptions& o, bool mode_q)
{
    std::vector<LoadedRecord> loaded;
    // Counts the export files met so far and so serves as the index into o.blocks. With the
    // records a.csv, b.txt, c.txt and --block 2 --block 5, where the last two are exports, b.txt
    // gets 2 and c.txt gets 5.
    size_t exports = 0;
    for (const std::string& path : o.records) {
        std::ifstream in(path, std::ios::binary);
        std::string text;
        if (in) {
            // One byte more than the limit is asked for, so that a file of exactly 64 MiB can be
            // told from a larger one without reading the rest. The second resize cuts the text to
            // what was read.
            text.resize(static_cast<size_t>(Largest_Record_Bytes) + 1);
            in.read(text.data(), Largest_Record_Bytes + 1);
            text.resize(static_cast<size_t>(in.gcount()));
        }
        // A read that meets the end of the file sets both the fail and the end bit, which is the
        // normal case here. A file that did not open, or a read that broke off, has the fail bit
        // without the end bit.
        if (!in && !in.eof()) {
            return "--record " + path + ": cannot be read";
        }
        if (text.size() > static_cast<size_t>(Largest_Record_Bytes)) {
            return "--record " + path + ": larger than 64 MiB, not a record of 4096 steps at most";
        }
        LoadedRecord r;
        r.label.file = path;
        // The initial error is never reported: each branch below either assigns parsed or returns.
        std::variant<ResponseRecord, RecordError> parsed = RecordError{};
        if (is_export_text(text)) {
            // The k-th --block belongs to the k-th export file; without one, its last block.
            std::optional<size_t> block;
            if (exports < o.blocks.size()) {
                block = o.blocks[exports];
            }
            ++exports;
            auto block_record = parse_export_record(text, block);
            if (const auto* error = std::get_if<RecordError>(&block_record)) {
                parsed = *error;
            } else {
                ExportRecord& e = std::get<ExportRecord>(block_record);
                // An export block states the mode it was taken in, so a mismatch with the base
                // state is refused here. A response file is not checked in this way.
                if (e.mode_q != mode_q) {
                    return path + ": block " + std::to_string(e.block) + " was exported in the " +
                           (e.mode_q ? "Q" : "V") + "-actuated mode, the settings file is in the " +
                           (mode_q ? "Q" : "V") + "-actuated one";
                }
                // Later a block number of 0 in a label means that there is none to show.
                r.label.block = e.block;
                parsed = std::move(e.record);
            }
        } else {
            parsed = parse_response_record(text);
        }
        if (const auto* error = std::get_if<RecordError>(&parsed)) {
            return path + (error->line == 0 ? "" : ":" + std::to_string(error->line)) + ": " + error->message;
        }
        r.record = std::move(std::get<ResponseRecord>(parsed));
        // The label takes its copies while r.record still holds the data; r is moved into the list
        // just after.
        r.label.steps = r.record.steps();
        r.label.codes = r.record.has_codes;
        r.label.settings = r.record.settings;
        loaded.push_back(std::move(r));
    }
    // Blocks are left over when fewer export files came than --block values. With --block 1
    // --block 3 and one export file, exports is 1 and the message names block 3, the first without
    // a file.
    if (o.blocks.size() > exports) {
        return "--block " + std::to_string(o.blocks[exports]) + ": " +
               (exports == 0
                    ? std::string("no --record is the window's export file")
                    : "more --block than export files among the records (" + std::to_string(exports) + ")");
    }
    return loaded;
}

// Keeps the order of the names and drops repeats. "none" adds nothing, so "none" alone gives an
// empty list.
std::vector<Field> deviation_fields(const std::vector<std::string>& names)
{
    std::vector<Field> fields;
    for (const std::string& name : names) {
        if (name == "none") {
            continue;
        }
        // The result is not tested for null: deviation_name_check has let through nothing but the
        // deviations and, for --hold, "none".
        const Field field = find_field(name)->field;
        if (std::find(fields.begin(), fields.end(), field) == fields.end()) {
            fields.push_back(field);
        }
    }
    return fields;
}

// Three significant digits, not three decimals: 0.012345 becomes 0.0123, and 1234.5 becomes
// 1.23e+03.
std::string three_digits(double value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3);
    return std::string(text, written.ptr);
}

// Runs the computation on a copy, so the caller's settings stay as they were for the later steps.
Metrics computed_as_run(const ProcessState& settings)
{
    auto ps = std::make_unique<ProcessState>(settings);
    Search_Node_Mesh(*ps);
    return compute_metrics(*ps);
}

// The values in f.deviations stand in the order of Deviation_Fields, and the same index reads
// both.
std::string deviations_text(const FitResult& f)
{
    std::string text;
    for (size_t d = 0; d < Deviation_Fields.size(); ++d) {
        text += (d == 0 ? "" : " ") + std::string(field_info(Deviation_Fields[d]).name) + "=" +
                readable_value(f.deviations[d], false);
    }
    return text;
}

}  // namespace

// The order of the steps matters: the base state comes first because its mode decides which export
// blocks are accepted, all input is checked before the search starts, and the report is printed
// before any file is written.
int fit_command(const FitCommandOptions& o)
{
    FitOptions options;
    options.free = deviation_fields(o.free);
    // Tells an absent --hold from "--hold none". Both give no fields, but the first keeps the
    // default of FitOptions (or clears it when the speed's deviation is not free), while the
    // second holds nothing.
    const bool hold_given = !o.hold.empty();
    if (hold_given) {
        options.hold = deviation_fields(o.hold);
    } else if (std::find(options.free.begin(), options.free.end(), Field::Speed_Max_Err) ==
               options.free.end()) {
        options.hold.clear();  // the default holds the speed's deviation only where it is free
    }
    options.use_codes = !o.no_codes;
    options.budget = o.budget;
    options.time_limit = std::chrono::duration<double>(o.time_limit);
    const QSize size = *parse_size(o.size);

    std::unique_ptr<ProcessState> base = prepare_base(Fit_Command, o.ini, o.sets);
    auto read = read_records(o, (base->Select_Graph & Mode_Q) != 0);
    if (const auto* problem = std::get_if<std::string>(&read)) {
        return usage_error(Fit_Command, *problem);
    }
    // A reference into read. The loop below moves the records out of it, so loaded must not be
    // used for them afterwards.
    std::vector<LoadedRecord>& loaded = std::get<std::vector<LoadedRecord>>(read);
    std::vector<ResponseRecord> records;
    FitReport report;
    for (LoadedRecord& r : loaded) {
        records.push_back(std::move(r.record));
        report.records.push_back(r.label);
    }
    if (auto problem = check_fit(records, options)) {
        // The word "held" in check_fit's message decides whether the option's name is put in
        // front; a change of that wording changes this output too.
        const bool about_hold = problem->find("held") != std::string::npos;
        return usage_error(Fit_Command, (about_hold ? "--hold: " : "") + *problem);
    }

    const std::atomic<bool>& interrupted = install_interrupt_flag();
    // The search gets a pointer to the flag and can stop when a signal sets it.
    options.stop = &interrupted;
    BatchEngine engine(o.jobs);
    const FitResult result = fit_response(engine, *base, records, options);
    // Taken once, right after the search, so that the notes, the incomplete mark and the exit
    // status agree even when a signal comes while the report is being made.
    const bool signalled = interrupted.load();
    // Without a finite objective or without fitted records there is nothing to report, so the
    // command ends before any output: with the signal's status, or with 1 for the time limit.
    if (!std::isfinite(result.objective) || result.records.empty()) {
        std::fprintf(
            stderr, "diameter_study fit: %s before a candidate was computed; nothing written\n",
            signalled ? ("interrupted by " + interrupting_signal_name()).c_str() : "the time limit ran out");
        return signalled ? interrupted_exit_status() : 1;
    }

    auto fitted = std::make_unique<ProcessState>(*base);
    std::vector<FieldSetting> deviations;
    // Every deviation is set, the held and fixed ones as well, since result.deviations has a value
    // for each field of Deviation_Fields.
    for (size_t d = 0; d < Deviation_Fields.size(); ++d) {
        deviations.push_back({Deviation_Fields[d], result.deviations[d]});
    }
    apply_field_settings(*fitted, deviations);

    report.label = o.ini;
    // The report keeps a pointer, so result must outlive the text made from it.
    report.result = &result;
    report.held = options.hold;
    // Both plants are computed anew by the same function, which makes the two columns of metrics
    // comparable.
    report.file_metrics = computed_as_run(*base);
    report.fitted_metrics = computed_as_run(*fitted);
    report.workers = engine.workers();
    report.budget = options.budget;
    // Each computed candidate needs one time response per record: 100 of them with 2 records count
    // as 200.
    report.search = "search: " + std::to_string(result.evaluations) + " candidates (" +
                    std::to_string(result.computed * records.size()) + " time responses) in " +
                    seconds_text(result.seconds, 2) + " s on " + std::to_string(engine.workers()) +
                    " workers; budget " + std::to_string(options.budget) + " for the global and local stages";
    // The note appears when the default is in force and really holds something; with an explicit
    // --hold the user knows it already.
    if (!hold_given && !options.hold.empty()) {
        report.notes.push_back(
            "Speed_Max_Err held by default (the diameter sees it only through the ratio of output to speed, "
            "which Power_Q_Max_Err carries); --hold none fits it too");
    }
    if (!options.use_codes) {
        report.notes.push_back("--no-codes: the records' codes take no part");
    }
    if (result.stopped) {
        report.notes.push_back(signalled
                                   ? interrupting_signal_name() +
                                         " stopped the search: the best deviations found so far, "
                                         "their uncertainties not (all) computed"
                                   : "the time limit cut the search short: the best deviations found so "
                                     "far; another machine may find others");
    }
    report.margins = proposed_margins(result);
    // Without --ini-out the name only fills the proposed command lines; no file of that name is
    // written.
    const std::string fitted_ini = o.ini_out.empty() ? "fitted.ini" : o.ini_out;
    if (o.ini_out.empty()) {
        report.notes.push_back(
            "write the fitted settings file with --ini-out fitted.ini for the lines below");
    }
    // A search that was cut short proposes no commands, and both lines stay as they were created.
    if (!result.stopped) {
        report.robust_line = proposed_command("robust", fitted_ini, report.margins, "");
        report.tune_line = proposed_command("tune", fitted_ini, report.margins, "--ini-out tuned.ini");
    }

    std::string text = o.json ? fit_json(report) : fit_table(report);
    // Both conditions are needed: a signal that arrives after the search has ended leaves a
    // complete result, which gets no mark.
    if (result.stopped && signalled) {
        const std::string incomplete = "stopped after " + std::to_string(result.evaluations) +
                                       " candidates (interrupted by " + interrupting_signal_name() + ")";
        // Offset 3 depends on how fit_json begins its text: the new member ends with a comma and a
        // line break, so another member has to follow it. The table simply gets a comment line on
        // top.
        text.insert(o.json ? 3 : 0, o.json ? "\"incomplete\": \"" + incomplete + "\",\n "
                                           : "# incomplete: " + incomplete + "\n");
    }
    if (std::string problem = write_standard_output(text); !problem.empty()) {
        return usage_error(Fit_Command, problem);
    }

    if (!o.ini_out.empty()) {
        if (std::string problem = write_output_file(o.ini_out, settings_file_text(*fitted));
            !problem.empty()) {
            return usage_error(Fit_Command, "--ini-out: " + problem);
        }
        // The file is kept and the exit status stays the same when a value differs after
        // reloading; the user is told on standard error.
        if (std::string difference = reload_difference(o.ini_out, *fitted); !difference.empty()) {
            std::fprintf(stderr,
                         "diameter_study fit: note: in %s %s (the file keeps 6 significant digits): a study "
                         "on it differs from the fitted plant\n",
                         o.ini_out.c_str(), difference.c_str());
        }
    }
    if (!o.plot.empty()) {
        FitPicture picture;
        picture.title = "Fit of " + o.ini + ": " + deviations_text(result);
        picture.figures = "residuals rms " + three_digits(result.residual_rms) + " mm, largest " +
                          three_digits(result.largest_residual) + " mm at step " +
                          std::to_string(result.largest_step) + " (" + std::to_string(records.size()) +
                          (records.size() == 1 ? " record)" : " records)");
        for (size_t i = 0; i < records.size(); ++i) {
            // A fresh copy of the base for each record, because "# set" lines apply to that record
            // alone; with one shared copy the settings of the first would carry over to the
            // second.
            auto taken = std::make_unique<ProcessState>(*base);
            apply_field_settings(*taken, records[i].settings);
            const FitRecordLabel& label = report.records[i];
            // The picture holds pointers into records and result.records, so neither may be
            // changed or resized before save_fit_picture returns.
            picture.records.push_back(
                {label.file + (label.block == 0 ? "" : " block " + std::to_string(label.block)), &records[i],
                 &result.records[i], taken->D_Ext});
        }
        ensure_picture_application();
        if (std::string problem = save_fit_picture(picture, o.plot, size); !problem.empty()) {
            return usage_error(Fit_Command, "--plot: " + problem);
        }
    }
    // A search ended by the time limit but with a usable result counts as done and gives 0.
    return result.stopped && signalled ? interrupted_exit_status() : 0;
}

}  // namespace dc::cli
