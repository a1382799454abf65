#pragma once
// The data export: one block of the current result arrays appended to the file of the day
// in the folder "data" of the working directory.

#include <QString>

#include <ctime>

#include "model/process_state.h"

namespace dc::persist {

// "data/data_DDMMYY.txt": day, month and the last two digits of the ISO 8601 week-based
// year of `local_time` (only tm_mday, tm_mon and tm_year are used).
QString export_file_name(const std::tm& local_time);

enum class ExportResult {
    Written,      // the whole block is on disk and the file closed
    OpenFailed,   // the file could be opened neither for appending nor for writing
    WriteFailed,  // opened, but not every byte was written or the close failed
};

struct AppendOutcome {
    ExportResult result = ExportResult::Written;
    int error = 0;  // errno of the failure; 0 when written
};

// The one way a block is appended to a file, the window's day file and the study's export
// alike. An existing file is opened for appending (opened for writing as the second try) and
// the whole block goes out in one write call: on a local disk writers that append side by
// side, windows and studies, never mix or lose blocks. A missing file is made with its block
// beside its place and linked into it, so it appears with a whole block or not at all. A
// block that cannot be written whole is cut off again: a file keeps the length it had and
// only ever holds whole blocks (where another writer has appended behind the broken block
// meanwhile, it stays, as cutting it would take the other block too). A FIFO or a device is
// written into as it is. Never creates a folder.
AppendOutcome append_block(const QString& path, const QByteArray& block);

// Appends one block ("#", time stamp, header of mode and language, rows 0..4095/Scale_M,
// empty line) to working_dir/export_file_name(local_time). The caller reads the clock once
// and passes the same time for the name and the time stamp. The folder "data" is never
// created. A block that cannot be written whole is cut off again: the file keeps the
// length it had before, so it only ever holds whole blocks.
ExportResult append_export(const dc::model::ProcessState& state, const std::tm& local_time,
                           const QString& working_dir = ".");

}  // namespace dc::persist
