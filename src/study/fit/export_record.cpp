/*
 * Reads one recorded response out of an export file in two passes. blocks_of first cuts the whole
 * text into blocks and checks each header, so a bad header is refused even in a block nobody asked
 * for. parse_export_record then picks a block and checks only that one's rows while it collects
 * the response. Errors carry the line counted from 1, or 0 when they concern the file as a whole.
 */
#include "study/fit/export_record.h"

#include <charconv>
#include <limits>
#include <string>
#include <vector>

#include "model/process_state.h"
#include "study/fit/record_text.h"

namespace dc::fit {

using dc::model::Full_Scale;

namespace {

// The export's columns: N, Error1, the set variable's code, Out (the time response), Error2,
// the characteristic.
constexpr size_t Export_Columns = 6;
constexpr size_t Out_Column = 3;

// The rows are views, not copies, so a Block can be used only as long as the text it was cut from.
struct Block {
    size_t first_line = 0;  // the line "#"
    size_t header_line = 0;
    bool mode_q = false;
    std::vector<std::pair<size_t, std::string_view>> rows;  // line number, text
};

// The blocks of the file, each from its line "#" to the next one.
std::variant<std::vector<Block>, RecordError> blocks_of(const std::vector<std::string_view>& lines)
{
    std::vector<Block> blocks;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (line == "#") {
            Block block;
            block.first_line = n + 1;
            // The time stamp follows, then the header.
            if (n + 2 >= lines.size()) {
                return RecordError{n + 1, "the block ends before its header"};
            }
            // Empty cells are dropped before the names are counted, so extra tabs in the header do
            // no harm. The data rows get no such leniency: there an empty cell counts.
            const std::vector<std::string_view> words = split_cells(lines[n + 2], '\t');
            std::vector<std::string_view> names;
            for (const std::string_view word : words) {
                if (!word.empty()) {
                    names.push_back(word);
                }
            }
            if (names.size() != Export_Columns || names[0] != "N:") {
                return RecordError{n + 3, "not the header of an export block: " + quoted(lines[n + 2])};
            }
            block.header_line = n + 3;
            block.mode_q = names[2] == "P:";
            blocks.push_back(block);
            n += 2;
            continue;
        }
        if (line.empty()) {
            continue;  // the empty line that ends every block
        }
        if (blocks.empty()) {
            return RecordError{n + 1, "the export file does not begin with a block's line '#'"};
        }
        blocks.back().rows.emplace_back(n + 1, line);
    }
    if (blocks.empty()) {
        return RecordError{0, "the file holds no export block"};
    }
    return blocks;
}

}  // namespace

std::variant<ExportRecord, RecordError> parse_export_record(std::string_view text,
                                                            std::optional<size_t> block)
{
    const std::vector<std::string_view> lines = split_lines(text);
    auto found = blocks_of(lines);
    if (const RecordError* error = std::get_if<RecordError>(&found)) {
        return *error;
    }
    const std::vector<Block>& blocks = std::get<std::vector<Block>>(found);
    // Without a request this is the last block. blocks_of refuses a file without blocks, so the
    // count is at least 1; a requested 0 is refused below, before wanted - 1 could wrap around.
    const size_t wanted = block.value_or(blocks.size());
    if (wanted < 1 || wanted > blocks.size()) {
        return RecordError{0, "there is no block " + std::to_string(wanted) + "; the file holds " +
                                  std::to_string(blocks.size()) +
                                  (blocks.size() == 1 ? " block" : " blocks")};
    }
    const Block& chosen = blocks[wanted - 1];

    ExportRecord result;
    result.mode_q = chosen.mode_q;
    result.block = wanted;
    result.blocks = blocks.size();
    for (const auto& [line_number, row] : chosen.rows) {
        const std::vector<std::string_view> cells = split_cells(row, '\t');
        if (cells.size() != Export_Columns) {
            return RecordError{line_number, std::to_string(cells.size()) +
                                                " values where an export row has " +
                                                std::to_string(Export_Columns)};
        }
        // The steps stored so far give the index due next, so rows must run 0, 1, 2 and on without
        // a gap or a repeat.
        const size_t expected = result.record.steps();
        size_t index = 0;
        const auto parsed = std::from_chars(cells[0].data(), cells[0].data() + cells[0].size(), index);
        // The end pointer is compared because from_chars stops quietly at the first character that
        // is no digit: "12x" would otherwise pass as 12.
        if (cells[0].empty() || parsed.ec != std::errc() || parsed.ptr != cells[0].data() + cells[0].size() ||
            index != expected || index > static_cast<size_t>(Full_Scale)) {
            return RecordError{line_number, "row " + quoted(cells[0]) + " where row " +
                                                std::to_string(expected) + " comes next"};
        }
        // Of the other columns only the index is read; the remaining four have to be present but
        // may hold anything.
        const std::optional<double> diameter = parse_number(cells[Out_Column]);
        if (!diameter) {
            return RecordError{line_number,
                               "the response's value " + quoted(cells[Out_Column]) + " is not a number"};
        }
        result.record.diameter.push_back(*diameter);
        // One NaN per row keeps the codes as long as the diameters and marks them as unknown,
        // which a 0 would not.
        result.record.code.push_back(std::numeric_limits<double>::quiet_NaN());
    }
    if (result.record.steps() < Minimum_Record_Steps) {
        // No single row is at fault when there are too few, so the error points at the block's
        // header.
        return RecordError{chosen.header_line, "block " + std::to_string(wanted) + " has " +
                                                   std::to_string(result.record.steps()) +
                                                   " rows; a fit needs at least " +
                                                   std::to_string(Minimum_Record_Steps)};
    }
    return result;
}

}  // namespace dc::fit
