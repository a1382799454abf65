#pragma once
// "sys.ini" is kept only in a regular file (or behind a symbolic link to one). Anything
// else of that name, a FIFO, a socket, a device or a folder, is neither read nor written:
// opening a FIFO waits for a writer, a device may stream without end, and a rewrite
// would put a regular file in its place.

#include <QFile>
#include <QString>

namespace dc::persist {

enum class ReadOpening {
    Opened,          // a regular file, now open for reading
    NotOpened,       // missing, or a regular file that may not be read
    NotRegularFile,  // something other than a regular file has that name
};

// Opens `path` for reading into `file` when it names a regular file. Never blocks.
ReadOpening open_regular_file_for_reading(QFile& file, const QString& path);

// Whether something other than a regular file has the name `path`, symbolic links followed.
bool exists_but_not_regular_file(const QString& path);

// What a name refers to, symbolic links followed. Outputs differ by it: a regular file is
// replaced whole, a stream (FIFO, character device, socket) is written into as it is.
enum class FileKind {
    Missing,  // nothing of that name (or a link to nothing)
    Regular,  // a regular file
    Folder,   // a folder
    Stream,   // a FIFO, a character device or a socket
    Block,    // a block device: a disk, never an output
    Unknown,  // the name cannot be looked at (a folder on the way that may not be searched)
};
FileKind file_kind(const QString& path);

}  // namespace dc::persist
