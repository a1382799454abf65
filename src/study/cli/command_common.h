#pragma once
// What the subcommands share: the base state from --ini and --set, the picture size, and
// the one-line error report (exit status 2).

#include <QSize>

#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <string>
#include <string_view>
#include <vector>

#include "model/process_state.h"
#include "study/metrics.h"

namespace dc::cli {

inline constexpr int Exit_Usage = 2;  // bad arguments or an output that cannot be written

// Prints "diameter_study <command>: <message>" on standard error; returns Exit_Usage.
int usage_error(const std::string& command, const std::string& message);

// The base state of `ini` with the --set values (checked by set_option_problem) applied in
// order. A file that cannot be read (only the default sys.ini gets this far) is noted on
// standard error and gives the defaults of a first start.
std::unique_ptr<dc::model::ProcessState> prepare_base(const std::string& command, const std::string& ini,
                                                      const std::vector<std::string>& sets);

// One "--set FIELD=VALUE" (form, field name, value and range), checked before any file is
// read: "" or the message.
std::string set_option_problem(const std::string& set);

// A settings file or CSV named on the command line: "" when it can be read, else the
// message, which names `option` (none for a file given without one) and the cause.
std::string input_file_problem(const std::string& option, const std::string& path);

// "WxH", each from 100 to 10000 pixels.
std::optional<QSize> parse_size(const std::string& text);
inline constexpr const char* Size_Form = "WIDTHxHEIGHT in pixels, each from 100 to 10000, e.g. 1237x542";

// Checks of the output options, made before anything is computed: "" or the message, which
// names the option.
std::string size_option_problem(const std::string& size);
std::string output_option_problem(const char* option, const std::string& path);
// A picture option (`option`, e.g. "--plot"): the picture's format (PNG, and PDF or SVG where
// `vector_too`) and its path.
std::string picture_option_problem(const char* option, const std::string& path, bool vector_too);

// --metric: one name or several, comma-separated, each once ("stable_width,noise_at_mark"), at
// most Max_Map_Panels; the metrics or the message, which names the option.
inline constexpr size_t Max_Map_Panels = 6;
std::variant<std::vector<dc::study::Metric>, std::string> parse_metric_list(const std::string& text);

// The CSV of --csv: into the file `path` (whole or not at all), or onto standard output when
// `path` is empty. "" or the message, which names the option. The one writer of every CSV.
std::string write_csv_output(const std::string& path, const std::string& csv);
// The same with the CSV given in parts, written one after another.
std::string write_csv_output(const std::string& path, std::span<const std::string_view> parts);

// A duration in seconds with `decimals` places, for the search lines.
std::string seconds_text(double seconds, int decimals);

// The 17 values of the state as the settings file holds them, on one line.
std::string settings_line(const dc::model::ProcessState& ps);

// "" when `path` loads back into `expected`'s persisted values, else the first that differs
// (a FIFO or a device, which cannot be read back, gives "").
std::string reload_difference(const std::string& path, const dc::model::ProcessState& expected);

}  // namespace dc::cli
