#pragma once
// Writing "sys.ini".

#include <QByteArray>
#include <QString>

#include "model/process_state.h"

namespace dc::persist {

// The 17 persisted values in file order, each followed by LF: the unsigned fields in
// decimal, the doubles as printf's %g with 6 significant digits and ".", non-finite
// doubles as a word that the reader rejects.
QByteArray settings_file_text(const dc::model::ProcessState& state);

// Writes `bytes` to a temporary file beside `path` and puts it in the place of `path`
// only when all of it was written, so a full disk or a crash never leaves a truncated
// file. Returns false on any failure; `path` then keeps its old content. Only where the
// folder lets no temporary file be made but `path` itself is writable, `path` is written
// in place (a failure may then leave it short). Something other than a regular file
// named `path` (a FIFO, a device, a folder) is left alone: the result is false.
bool replace_file_contents(const QString& path, const QByteArray& bytes);

}  // namespace dc::persist
