#include "study/cli/output_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "persist/export_file.h"
#include "persist/file_size_signal.h"
#include "persist/regular_file.h"

namespace dc::cli {

using dc::persist::append_block;
using dc::persist::AppendOutcome;
using dc::persist::ExportResult;
using dc::persist::file_kind;
using dc::persist::FileKind;
using dc::persist::ignore_file_size_signal;

namespace {

constexpr std::string_view Standard_Output = "-";

// The cause in words, as the system names it.
std::string cause_of(int error) { return error == 0 ? "the write was cut short" : std::strerror(error); }

std::string cannot_write(const std::string& path, const std::string& cause)
{
    return "cannot write '" + path + "': " + cause;
}

// The outputs that are refused whatever the rest: "" or why.
std::string refused_kind(const std::string& path, FileKind kind)
{
    if (kind == FileKind::Folder) {
        return "'" + path + "' is a folder";
    }
    if (kind == FileKind::Block) {
        return "'" + path + "' is a block device (a disk); give a file, a FIFO or a character device";
    }
    return {};
}

// A socket is not opened but connected to.
int connect_to_socket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// All of `parts` into `fd`, one after another: 0 or the errno of the failure. A pipe or a
// socket takes the bytes in pieces; a file short of room takes part and names the cause at
// the next call.
int write_all(int fd, std::span<const std::string_view> parts)
{
    for (const std::string_view bytes : parts) {
        size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return n < 0 ? errno : EIO;
            }
            written += static_cast<size_t>(n);
        }
    }
    return 0;
}

std::string_view view_of(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A name beside `target` that nothing has: ".NAME.PID-COUNT".
std::string temporary_name(const std::string& target, unsigned attempt)
{
    static unsigned counter = 0;
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(attempt);
}

// The bytes into a new file beside the target, synced, then renamed over it: the target
// keeps its old bytes until the new ones are complete. A symbolic link stays; the file it
// names is replaced, with the permissions it had.
std::string replace_regular_file(const std::string& path, std::span<const std::string_view> bytes)
{
    const QFileInfo info(QString::fromStdString(path));
    const std::string target = info.exists() ? info.canonicalFilePath().toStdString() : path;
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;

    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporary_name(target, attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        return cannot_write(path, cause_of(errno));
    }
    int error = existed && ::fchmod(fd, old.st_mode & 07777) != 0 ? errno : 0;
    if (error == 0) {
        error = write_all(fd, bytes);
    }
    if (error == 0 && ::fdatasync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return cannot_write(path, cause_of(error));
    }
    return {};
}

// A FIFO, a character device or a socket: opened as it is (a FIFO waits for its reader) and
// written into, never truncated, never read.
std::string write_into_stream(const std::string& path, std::span<const std::string_view> bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO) {
        fd = connect_to_socket(path);
    }
    if (fd < 0) {
        return cannot_write(path, cause_of(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        ::close(fd);  // a regular file took the stream's place meanwhile
        return replace_regular_file(path, bytes);
    }
    int error = write_all(fd, bytes);
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        return cannot_write(path, cause_of(error));
    }
    return {};
}

}  // namespace

void ignore_output_signals()
{
    ignore_file_size_signal();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

std::string output_path_problem(const std::string& path)
{
    if (path.empty()) {
        return "the file name is empty";
    }
    if (path == Standard_Output) {
        return {};
    }
    const QString name = QString::fromStdString(path);
    const FileKind kind = file_kind(name);
    if (std::string refused = refused_kind(path, kind); !refused.empty()) {
        return refused;
    }
    if (kind == FileKind::Unknown) {
        return "cannot look at '" + path + "': " + cause_of(errno);
    }
    if (kind == FileKind::Stream) {
        return ::access(path.c_str(), W_OK) == 0 ? "" : "'" + path + "' is not writable";
    }
    // A regular file is replaced in its folder (the folder of the file a link names).
    const QFileInfo file(kind == FileKind::Regular ? QFileInfo(name).canonicalFilePath() : name);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) {
        return "the folder '" + folder.filePath().toStdString() + "' does not exist";
    }
    if (!folder.isWritable()) {
        return "the folder '" + folder.filePath().toStdString() + "' is not writable";
    }
    if (kind == FileKind::Regular && !file.isWritable()) {
        return "'" + path + "' is not writable";
    }
    return {};
}

bool is_stream_output(const std::string& path)
{
    return path != Standard_Output && file_kind(QString::fromStdString(path)) == FileKind::Stream;
}

bool is_regular_output(const std::string& path)
{
    return path != Standard_Output && file_kind(QString::fromStdString(path)) == FileKind::Regular;
}

std::string write_output_file(const std::string& path, const QByteArray& bytes)
{
    const std::string_view whole = view_of(bytes);
    return write_output_parts(path, std::span(&whole, 1));
}

std::string write_output_parts(const std::string& path, std::span<const std::string_view> bytes)
{
    if (path == Standard_Output) {
        return write_standard_output(bytes);
    }
    const FileKind kind = file_kind(QString::fromStdString(path));
    if (std::string refused = refused_kind(path, kind); !refused.empty()) {
        return cannot_write(path, refused);
    }
    return kind == FileKind::Stream ? write_into_stream(path, bytes) : replace_regular_file(path, bytes);
}

std::string append_output_file(const std::string& path, const QByteArray& bytes)
{
    const std::string_view whole = view_of(bytes);
    if (path == Standard_Output) {
        return write_standard_output(whole);
    }
    const FileKind kind = file_kind(QString::fromStdString(path));
    if (std::string refused = refused_kind(path, kind); !refused.empty()) {
        return cannot_write(path, refused);
    }
    if (kind == FileKind::Stream) {
        return write_into_stream(path, std::span(&whole, 1));  // nothing there to append to
    }
    const AppendOutcome outcome = append_block(QString::fromStdString(path), bytes);
    switch (outcome.result) {
    case ExportResult::Written:
        return {};
    case ExportResult::OpenFailed:
        return "cannot open '" + path + "' to append to it: " + cause_of(outcome.error);
    case ExportResult::WriteFailed:
        break;
    }
    return cannot_write(path, cause_of(outcome.error) + " (the file keeps the blocks it had)");
}

std::string write_standard_output(std::string_view text)
{
    return write_standard_output(std::span(&text, 1));
}

std::string write_standard_output(std::span<const std::string_view> parts)
{
    errno = 0;
    for (const std::string_view text : parts) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
            return "cannot write standard output: " + cause_of(errno);
        }
    }
    if (std::fflush(stdout) != 0) {
        return "cannot write standard output: " + cause_of(errno);
    }
    return {};
}

}  // namespace dc::cli
