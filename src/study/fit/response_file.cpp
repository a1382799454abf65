/*
 * Writes a computed time response as text and reads such text back as a record for the fit. The
 * writer prints settings, codes and diameters so that the numbers survive the round trip. The
 * reader goes through the lines once: comments and settings, then one header that fixes where the
 * columns are, then rows that must count up from step 0. The helpers for the header and the
 * settings return either a value or a message; the reader adds the line number and stops at the
 * first error.
 */
#include "study/fit/response_file.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "model/parameter_fields.h"
#include "study/fit/record_text.h"

namespace dc::fit {

using dc::study::FieldSetting;
using dc::study::parse_field_value;

using dc::model::Array_Size;
using dc::model::field_value;
using dc::model::FieldInfo;
using dc::model::find_field;
using dc::model::Full_Scale;
using dc::model::persisted_fields;
using dc::model::ProcessState;

namespace {

// Without a format or precision, to_chars writes the shortest digits that read back as the same
// double, whatever the locale. Those fit well within 64 characters, so the result's error code is
// not looked at.
void append_number(std::string& text, double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

// Negative zero compares equal to 0 and is replaced by plain 0, so that "-0" is not written as a
// code.
void append_code(std::string& text, double code)
{
    // Codes are whole numbers; a code that is not a number is written as such (and refused
    // when read back) rather than left out, so that nothing looks like a gap.
    append_number(text, code == 0 ? 0.0 : code);
}

// Marks a column the header has not named; no cell index can reach it.
constexpr size_t None = std::numeric_limits<size_t>::max();

// Where the columns stand in a row. The count includes the columns that are ignored, because a row
// must have as many cells as the header.
struct Columns {
    size_t step = None;
    size_t code = None;
    size_t diameter = None;
    size_t count = 0;
};

// The header's columns, or a message.
std::variant<Columns, std::string> header_columns(std::string_view line)
{
    Columns columns;
    const std::vector<std::string_view> cells = split_cells(line, ',');
    columns.count = cells.size();
    for (size_t i = 0; i < cells.size(); ++i) {
        size_t* column = nullptr;
        if (cells[i] == "step") {
            column = &columns.step;
        } else if (cells[i] == "code") {
            column = &columns.code;
        } else if (cells[i] == "diameter") {
            column = &columns.diameter;
        } else {
            continue;  // a column of the line's log that the fit does not read
        }
        // A slot that is already filled means a repeated name; taking the later one would silently
        // change which cells are read.
        if (*column != None) {
            return "the header names the column '" + std::string(cells[i]) + "' twice";
        }
        *column = i;
    }
    // The code column may be missing: its index then stays None and the rows are read without
    // codes.
    if (columns.step == None || columns.diameter == None) {
        return "the header " + quoted(line) + " does not name the columns 'step' and 'diameter' " +
               "(expected 'step,code,diameter' or 'step,diameter')";
    }
    return columns;
}

// "FIELD=VALUE" of a "# set" line, as a setting, or a message.
std::variant<FieldSetting, std::string> set_line(std::string_view assignment)
{
    // The split is at the first "=", so a further one stays in the value and is left to
    // parse_field_value to judge.
    const size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) {
        return "'# set' takes FIELD=VALUE, not " + quoted(assignment);
    }
    const std::string_view name = trimmed(assignment.substr(0, equals));
    const std::string_view value = trimmed(assignment.substr(equals + 1));
    const FieldInfo* info = find_field(name);
    if (info == nullptr) {
        return quoted(name) + " is not a field of the settings file";
    }
    auto parsed = parse_field_value(info->field, value);
    if (const std::string* message = std::get_if<std::string>(&parsed)) {
        return *message;
    }
    return FieldSetting{info->field, std::get<double>(parsed)};
}

// "# set ..." after the "#": the assignment, or nothing for another comment.
std::optional<std::string_view> set_assignment(std::string_view comment)
{
    comment = trimmed(comment);
    // A blank or tab must follow "set". The "# settings:" line that response_file_text writes also
    // begins with these three letters, but has a "t" next, so it stays a comment and sets nothing
    // when the file is read back.
    if (comment.substr(0, 3) != "set" || comment.size() < 4 || (comment[3] != ' ' && comment[3] != '\t')) {
        return std::nullopt;
    }
    return trimmed(comment.substr(4));
}

}  // namespace

std::string response_file_text(std::string_view program, const ProcessState& state, const double* codes)
{
    std::string text;
    text.reserve(Array_Size * 32 + 512);
    text += "# ";
    text += program;
    text += "\n# settings:";
    for (const FieldInfo& info : persisted_fields()) {
        text += ' ';
        text += info.name;
        text += '=';
        append_number(text, field_value(state, info.field));
    }
    text += "\nstep,code,diameter\n";
    for (int s = 0; s < Array_Size; ++s) {
        append_number(text, s);
        text += ',';
        // codes[0] is not read: step 0 gets an empty cell, as in "0,,3.6", and the separators keep
        // the three columns in place.
        if (s > 0) {
            append_code(text, codes[s]);
        }
        text += ',';
        append_number(text, state.data_Point_Kz_out[s]);
        text += '\n';
    }
    return text;
}

std::variant<ResponseRecord, RecordError> parse_response_record(std::string_view text)
{
    ResponseRecord record;
    std::optional<Columns> columns;
    const std::vector<std::string_view> lines = split_lines(text);
    size_t last_line = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const size_t line_number = n + 1;
        const std::string_view line = trimmed(lines[n]);
        if (line.empty()) {
            continue;
        }
        if (line.front() == '#') {
            const std::optional<std::string_view> assignment = set_assignment(line.substr(1));
            if (!assignment) {
                continue;
            }
            // By this point the header has been accepted, so a setting here would stand among the
            // rows; it is refused rather than applied to the whole record.
            if (columns) {
                return RecordError{line_number, "'# set' lines belong before the header"};
            }
            auto setting = set_line(*assignment);
            if (const std::string* message = std::get_if<std::string>(&setting)) {
                return RecordError{line_number, *message};
            }
            record.settings.push_back(std::get<FieldSetting>(setting));
            continue;
        }
        if (!columns) {
            auto header = header_columns(line);
            if (const std::string* message = std::get_if<std::string>(&header)) {
                return RecordError{line_number, *message};
            }
            columns = std::get<Columns>(header);
            continue;
        }

        last_line = line_number;
        const std::vector<std::string_view> cells = split_cells(line, ',');
        if (cells.size() != columns->count) {
            return RecordError{line_number, std::to_string(cells.size()) + " values where the header names " +
                                                std::to_string(columns->count)};
        }
        // The steps taken so far give the number this row must carry: 0 for the first row, 1 for
        // the next.
        const size_t expected = record.steps();
        const std::string_view step_text = cells[columns->step];
        size_t step = 0;
        const auto parsed = std::from_chars(step_text.data(), step_text.data() + step_text.size(), step);
        // Reading into an unsigned type refuses "-1", and the check on the end refuses "1.0",
        // where reading stops at the point.
        if (step_text.empty() || parsed.ec != std::errc() ||
            parsed.ptr != step_text.data() + step_text.size()) {
            return RecordError{line_number, "step " + quoted(step_text) + " is not a whole number"};
        }
        if (step != expected) {
            if (expected == 0) {
                return RecordError{
                    line_number, "the first step is " + std::to_string(step) + "; a record begins at step 0"};
            }
            return RecordError{line_number,
                               "step " + std::to_string(step) + " where step " + std::to_string(expected) +
                                   " comes next (steps run 0, 1, 2, ... without gaps or repeats)"};
        }
        // The step already equals the expected one, so this can be met only by the row right after
        // Full_Scale, however far a wrong number would have jumped.
        if (step > static_cast<size_t>(Full_Scale)) {
            return RecordError{line_number, "step " + std::to_string(step) +
                                                " is beyond the response's last step " +
                                                std::to_string(Full_Scale)};
        }
        const std::optional<double> diameter = parse_number(cells[columns->diameter]);
        if (!diameter) {
            return RecordError{line_number,
                               "diameter " + quoted(cells[columns->diameter]) + " is not a number"};
        }
        // NaN stands for "no code at this step", whether the column is missing, the cell is empty
        // or the step is 0.
        double code = std::numeric_limits<double>::quiet_NaN();
        if (columns->code != None && !cells[columns->code].empty()) {
            const std::string_view code_text = cells[columns->code];
            const std::optional<double> value = parse_number(code_text);
            if (!value) {
                return RecordError{line_number, "code " + quoted(code_text) + " is not a number"};
            }
            // The range is tested first, then wholeness: 1552.5 lies within the range but differs
            // from its floor, 1552.
            if (!(*value >= 0 && *value <= Full_Scale) || *value != std::floor(*value)) {
                return RecordError{line_number,
                                   "code " + std::string(code_text) + " is not a whole code within 0..4095"};
            }
            // The cell at step 0 has still passed the checks above, so a malformed code there is
            // refused while a valid one is dropped without setting has_codes.
            if (step > 0) {  // no code is applied at step 0
                code = *value;
                record.has_codes = true;
            }
        }
        // Both vectors grow together, after the row's last check, so that an index into either is
        // the step.
        record.diameter.push_back(*diameter);
        record.code.push_back(code);
    }
    if (!columns) {
        return RecordError{0, "no header line 'step,code,diameter' (or 'step,diameter')"};
    }
    if (record.steps() < Minimum_Record_Steps) {
        return RecordError{last_line, "the record has " + std::to_string(record.steps()) +
                                          " steps; a fit needs at least " +
                                          std::to_string(Minimum_Record_Steps) + " (steps 0 to " +
                                          std::to_string(Minimum_Record_Steps - 1) + ")"};
    }
    return record;
}

}  // namespace dc::fit
