#pragma once

namespace dc::persist {
// A write beyond the file size limit (ulimit -f) raises SIGXFSZ, whose default action
// ends the process on the spot. Ignored, the write fails with EFBIG instead, and the
// settings file and the export handle it like a full disk.

// Call once at start, before anything writes a file.
void ignore_file_size_signal();

}  // namespace dc::persist
