#pragma once
// The response file: the time response of one computation at full precision, and the same
// format as a recording that the fit reads (an engineer can make one from a line's log).
//
//   # <the program that wrote it>
//   # settings: Select_Graph=256 D_Ext=3.6 ... (the 17 values of the settings file)
//   step,code,diameter
//   0,,3.6
//   1,1552,3.7106739...
//
// One row per step; the code applied at that step (none at step 0) and the diameter in mm, each
// with the shortest digits that read back as the same double. Read back, lines that begin with
// "#" are comments, except "# set FIELD=VALUE" before the header, which sets a field for this
// record only (field names and ranges as in the settings file).

#include <string>
#include <string_view>
#include <variant>

#include "model/process_state.h"
#include "study/fit/response_record.h"

namespace dc::fit {

// The file's text for the time response in `state` (data_Point_Kz_out) with the codes of its
// steps (codes[1..4095], as compute_time_response gives them), taken under the settings in
// `state`. `program` goes into the first line.
std::string response_file_text(std::string_view program, const dc::model::ProcessState& state,
                               const double* codes);

// Reads a record: optional "# set" lines, then the header naming the columns "step" and
// "diameter" and optionally "code" (in any order; other columns are ignored), then one row per
// step from 0 on, without gaps or repeats, up to 4095. A code cell may be empty (no code for
// that step); a code at step 0 is not used. Refuses, with the line: a "# set" line whose field
// or value is not accepted, a missing header, a row with another number of cells, a step that
// is not the next one, a value that is not a number, a code that is not a whole number within
// 0..4095, and fewer than Minimum_Record_Steps steps.
std::variant<ResponseRecord, RecordError> parse_response_record(std::string_view text);

}  // namespace dc::fit
