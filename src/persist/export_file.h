#pragma once
// The data export: one block of the current result arrays appended to the file of the day
// in the folder "data" of the working directory.

#include <QString>

#include <ctime>

#include "model/process_state.h"

// "data/data_DDMMYY.txt": day, month and the last two digits of the ISO 8601 week-based
// year of `local_time` (only tm_mday, tm_mon and tm_year are used).
QString export_file_name(const std::tm& local_time);

enum class ExportResult {
    Written,      // the whole block is on disk and the file closed
    OpenFailed,   // the file could be opened neither for appending nor for writing
    WriteFailed,  // opened, but not every byte was written or the close failed
};

// Appends one block ("#", time stamp, header of mode and language, rows 0..4095/Scale_M,
// empty line) to working_dir/export_file_name(local_time). The caller reads the clock once
// and passes the same time for the name and the time stamp. The folder "data" is never
// created. A block that cannot be written whole is cut off again: the file keeps the
// length it had before, so it only ever holds whole blocks.
ExportResult append_export(const ProcessState& state, const std::tm& local_time,
                           const QString& working_dir = ".");
