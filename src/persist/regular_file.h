#pragma once
// "sys.ini" is kept only in a regular file (or behind a symbolic link to one). Anything
// else of that name, a FIFO, a socket, a device or a folder, is neither read nor written:
// opening a FIFO waits for a writer, a device may stream without end, and a rewrite
// would put a regular file in its place.

#include <QFile>
#include <QString>

enum class ReadOpening {
    Opened,          // a regular file, now open for reading
    NotOpened,       // missing, or a regular file that may not be read
    NotRegularFile,  // something other than a regular file has that name
};

// Opens `path` for reading into `file` when it names a regular file. Never blocks.
ReadOpening open_regular_file_for_reading(QFile& file, const QString& path);

// Whether something other than a regular file has the name `path`, symbolic links followed.
bool exists_but_not_regular_file(const QString& path);
