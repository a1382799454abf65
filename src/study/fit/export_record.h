#pragma once
// A block of the window's export file as a recorded response: the column "Out:" (the time
// response, 4 decimals in scientific notation) of its rows, in either mode and language. The
// export holds no codes of the time response (its third column is the steady-state code of
// each set index).

#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

#include "study/fit/response_record.h"

namespace dc::fit {

struct ExportRecord {
    ResponseRecord record;
    bool mode_q = false;  // the block was exported in the Q-actuated mode (header "P:")
    size_t block = 0;     // which block, 1 = the file's first
    size_t blocks = 0;    // how many the file holds
};

// Block `block` (1 = the first) of the export file's text, or the last one when none is given.
// Refuses, with the line, a file without blocks, a block number beyond them, a block whose
// header or rows are not the export's, and a block of fewer than Minimum_Record_Steps rows.
std::variant<ExportRecord, RecordError> parse_export_record(std::string_view text,
                                                            std::optional<size_t> block = std::nullopt);

}  // namespace dc::fit
