#include "persist/regular_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dc::persist {

ReadOpening open_regular_file_for_reading(QFile& file, const QString& path)
{
    // Without O_NONBLOCK a FIFO would hold the open until some writer comes. The type is
    // checked on what was opened, so nothing can be put in the file's place meanwhile;
    // reads from a regular file are not affected by the flag.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A socket cannot be opened at all.
        return exists_but_not_regular_file(path) ? ReadOpening::NotRegularFile : ReadOpening::NotOpened;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadOpening::NotRegularFile;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return ReadOpening::NotOpened;
    }
    return ReadOpening::Opened;
}

bool exists_but_not_regular_file(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

FileKind file_kind(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return errno == ENOENT ? FileKind::Missing : FileKind::Unknown;
    }
    if (S_ISREG(info.st_mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(info.st_mode)) {
        return FileKind::Folder;
    }
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode)) {
        return FileKind::Stream;
    }
    return S_ISBLK(info.st_mode) ? FileKind::Block : FileKind::Unknown;
}

}  // namespace dc::persist
