/*
 * Shared steps of the study commands: checking option text, building the starting state, writing
 * CSV and comparing a written settings file with the state it came from. The checking functions
 * return an empty string when all is well and otherwise a message naming the option. Order matters
 * for overrides: prepare_base drops their error messages, so every --set text must have passed
 * set_option_problem first.
 */
#include "study/cli/command_common.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "persist/settings_writer.h"
#include "study/cli/base_state.h"
#include "study/cli/metrics_text.h"
#include "study/cli/output_file.h"
#include "study/cli/pictures.h"
#include "study/field_values.h"
#include "study/map_csv.h"

namespace dc::cli {

using dc::study::find_metric;
using dc::study::Metric;
using dc::study::metric_text;
using dc::study::MetricInfo;

using dc::persist::settings_file_text;

using dc::model::field_value;
using dc::model::FieldInfo;
using dc::model::persisted_fields;
using dc::model::ProcessState;

int usage_error(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "diameter_study %s: %s\n", command.c_str(), message.c_str());
    return Exit_Usage;
}

// Splits at the first "=": in "P_Factor=35" it stands at index 8, giving the field "P_Factor" and
// the value "35". Any later "=" stays in the value.
std::string set_option_problem(const std::string& set)
{
    const size_t equals = set.find('=');
    if (equals == std::string::npos) {
        return "--set " + set + ": expected FIELD=VALUE, e.g. --set P_Factor=35";
    }
    // Checked on a scratch state: the field and its range do not depend on the file.
    auto scratch = std::make_unique<ProcessState>();
    if (std::string problem = apply_override(*scratch, set.substr(0, equals), set.substr(equals + 1));
        !problem.empty()) {
        return "--set " + set + ": " + problem;
    }
    return {};
}

std::string input_file_problem(const std::string& option, const std::string& path)
{
    const std::string named = option.empty() ? path : option + " " + path;
    struct stat info {};
    // A FIFO is not opened here: the check would take the bytes its writer sends.
    if (::stat(path.c_str(), &info) != 0 || ::access(path.c_str(), R_OK) != 0) {
        return named + ": cannot be read: " + std::strerror(errno);
    }
    // A readable folder passes both stat() and access(), so it needs a test of its own.
    if (S_ISDIR(info.st_mode)) {
        return named + ": is a folder, not a file";
    }
    return {};
}

std::unique_ptr<ProcessState> prepare_base(const std::string& command, const std::string& ini,
                                           const std::vector<std::string>& sets)
{
    // An unreadable file earns only a note, not a failure, because the load below then falls back
    // to the defaults.
    if (!input_file_problem("", ini).empty()) {
        std::fprintf(
            stderr,
            "diameter_study %s: note: '%s' cannot be read; starting from the defaults of a first start\n",
            command.c_str(), ini.c_str());
    }
    std::unique_ptr<ProcessState> ps = load_study_base_state(ini);
    for (const std::string& set : sets) {
        const size_t equals = set.find('=');
        apply_override(*ps, set.substr(0, equals), set.substr(equals + 1));  // checked beforehand
    }
    // A new ProcessState starts with Redraw_Sign set. It is cleared last, so the caller gets it
    // false whatever the load and the overrides did to it.
    ps->Redraw_Sign = false;
    return ps;
}

std::optional<QSize> parse_size(const std::string& text)
{
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    const char* end = text.data() + text.size();
    const auto w = std::from_chars(text.data(), text.data() + x, width);
    const auto h = std::from_chars(text.data() + x + 1, end, height);
    // Both numbers must use up their whole side of the "x": "640x480" passes, while "640x480px"
    // stops short of the end and "640 x480" short of the "x". The limits 100 and 10000 are
    // themselves allowed. Text that overflows an int is refused through ec.
    if (w.ec != std::errc() || w.ptr != text.data() + x || h.ec != std::errc() || h.ptr != end || x == 0 ||
        width < 100 || width > 10000 || height < 100 || height > 10000) {
        return std::nullopt;
    }
    return QSize(width, height);
}

std::string size_option_problem(const std::string& size)
{
    return parse_size(size) ? std::string() : "--size " + size + ": expected " + Size_Form;
}

std::string output_option_problem(const char* option, const std::string& path)
{
    if (path.empty()) {
        return {};
    }
    const std::string problem = output_path_problem(path);
    return problem.empty() ? problem : std::string(option) + " " + path + ": " + problem;
}

// An empty path means that no picture was asked for. The format is judged before the path, so when
// both are wrong the format is what gets reported.
std::string picture_option_problem(const char* option, const std::string& path, bool vector_too)
{
    if (path.empty()) {
        return {};
    }
    const std::string problem = picture_format_problem(path, vector_too);
    // The parentheses build a std::string first; option + " " alone would add two character
    // pointers and not compile.
    return problem.empty() ? output_option_problem(option, path) : option + (" " + path) + ": " + problem;
}

// For "a,b" the first pass finds the comma at 1, takes "a" and moves start to 2; the second finds
// none, takes the rest and ends the loop. At least one name is always looked up, so a returned
// list is never empty.
std::variant<std::vector<Metric>, std::string> parse_metric_list(const std::string& text)
{
    std::vector<Metric> metrics;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string name =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const MetricInfo* info = find_metric(name);
        if (info == nullptr) {
            return "--metric " + text + ": unknown metric '" + name + "'; see diameter_study map --help";
        }
        // Duplicates are found by the metric looked up, not by comparing the text.
        if (std::find(metrics.begin(), metrics.end(), info->metric) != metrics.end()) {
            return "--metric " + text + ": '" + name + "' is named twice";
        }
        metrics.push_back(info->metric);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    // Counted after the loop, so an unknown or repeated name is reported ahead of too many names.
    if (metrics.size() > Max_Map_Panels) {
        return "--metric " + text + ": at most " + std::to_string(Max_Map_Panels) + " metrics in one picture";
    }
    return metrics;
}

std::string write_csv_output(const std::string& path, const std::string& csv)
{
    // The span points at this local view, which outlives the call; the CSV text itself is not
    // copied here.
    const std::string_view whole = csv;
    return write_csv_output(path, std::span(&whole, 1));
}

std::string write_csv_output(const std::string& path, std::span<const std::string_view> parts)
{
    // An empty path sends the parts to standard output.
    const std::string problem = path.empty() ? write_standard_output(parts) : write_output_parts(path, parts);
    return problem.empty() ? problem : "--csv: " + problem;
}

// Fixed notation with a "." whatever the locale: 12.346 with 2 decimals gives "12.35". The whole
// text has to fit in the 32 characters of the buffer.
std::string seconds_text(double seconds, int decimals)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, decimals);
    return std::string(text, written.ptr);
}

std::string settings_line(const ProcessState& ps)
{
    std::string text = settings_file_text(ps).toStdString();
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    // The line end after the last value has become a blank too, and is dropped here.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Loads the file back by the rules a study uses and describes the first field, in field order,
// that differs. A difference can arise because doubles are written with 6 significant digits, so
// 1.2345678 comes back as 1.23457, or because the load clamps a value.
std::string reload_difference(const std::string& path, const ProcessState& expected)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return {};  // a pipe or a device: what went into it cannot be read back
    }
    const std::unique_ptr<ProcessState> loaded = load_study_base_state(path);
    for (const FieldInfo& info : persisted_fields()) {
        const double want = field_value(expected, info.field);
        const double got = field_value(*loaded, info.field);
        if (!same_value(want, got)) {
            return std::string(info.name) + " loads as " + metric_text(got) + " instead of " +
                   metric_text(want);
        }
    }
    return {};
}

}  // namespace dc::cli
