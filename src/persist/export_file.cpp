#include "persist/export_file.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "persist/export_text.h"

namespace dc::persist {

using dc::model::ProcessState;

namespace {

// The ISO 8601 week-based year is the calendar year of the Thursday of the date's week.
int iso_week_based_year(const std::tm& t)
{
    using namespace std::chrono;
    const sys_days date{year{t.tm_year + 1900} / month{static_cast<unsigned>(t.tm_mon + 1)} /
                        day{static_cast<unsigned>(t.tm_mday)}};
    const unsigned iso_weekday = weekday{date}.iso_encoding();  // Monday 1 .. Sunday 7
    const sys_days thursday = date + days{4 - static_cast<int>(iso_weekday)};
    return static_cast<int>(year_month_day{thursday}.year());
}

QString two_digits(int value)
{
    return QStringLiteral("%1").arg(((value % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString export_file_name(const std::tm& local_time)
{
    return QStringLiteral("data/data_") + two_digits(local_time.tm_mday) + two_digits(local_time.tm_mon + 1) +
           two_digits(iso_week_based_year(local_time)) + QStringLiteral(".txt");
}

namespace {

// Opens an existing file for appending; -1 with errno ENOENT when there is none.
int open_for_appending(const QByteArray& name)
{
    return ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
}

// All of `block` into `fd`, in one write call unless a pipe takes it in parts; 0 or the
// errno. A short write to a file means the disk or the size limit is reached: the next call
// names the cause. `first_offset` gets the position of the first byte written, -1 if none.
int write_block(int fd, const QByteArray& block, off_t& first_offset, qint64& written)
{
    first_offset = -1;
    written = 0;
    while (written < block.size()) {
        const ssize_t n =
            ::write(fd, block.constData() + written, static_cast<size_t>(block.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        if (written == 0) {
            // Appending put the bytes at the end as it was then, wherever other writers are.
            first_offset = ::lseek(fd, 0, SEEK_CUR) - n;
        }
        written += n;
    }
    return 0;
}

// A missing file is made whole beside its place and linked into it, so that it never shows
// part of a block nor stays behind empty after a failure. nullopt: the name exists now
// (another writer was faster), or the file system has no links; append as usual then.
std::optional<AppendOutcome> create_with_block(const QByteArray& name, const QByteArray& block)
{
    static std::atomic<unsigned> counter{0};
    const QByteArray temporary =
        name + ".new-" + QByteArray::number(::getpid()) + "-" + QByteArray::number(counter.fetch_add(1));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        // No folder, no permission: as when the file itself cannot be opened.
        return errno == EEXIST ? std::nullopt : std::optional(AppendOutcome{ExportResult::OpenFailed, errno});
    }
    off_t first = -1;
    qint64 written = 0;
    int error = write_block(fd, block, first, written);
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::link(temporary.constData(), name.constData()) != 0) {
        ::unlink(temporary.constData());
        return std::nullopt;
    }
    ::unlink(temporary.constData());
    if (error != 0) {
        return AppendOutcome{ExportResult::WriteFailed, error};
    }
    return AppendOutcome{};
}

}  // namespace

AppendOutcome append_block(const QString& path, const QByteArray& block)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = open_for_appending(name);
    if (fd < 0 && errno == ENOENT) {
        if (std::optional<AppendOutcome> created = create_with_block(name, block)) {
            return *created;
        }
        fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    }
    if (fd < 0 && errno != EISDIR && errno != ENOENT) {
        // The second try of the window's rule: the file opened for writing.
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    }
    if (fd < 0) {
        return {ExportResult::OpenFailed, errno};
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    off_t block_start = -1;
    qint64 written = 0;
    int error = write_block(fd, block, block_start, written);
    if (error != 0 && regular && block_start >= 0) {
        // Cut back only while the broken block is the file's end: behind it, another
        // writer's block would go too.
        struct stat now {};
        if (::fstat(fd, &now) == 0 && now.st_size == block_start + written) {
            if (::ftruncate(fd, block_start) != 0) {
                // Nothing more to do: the write's own error is what the caller reports.
            }
        }
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        return {ExportResult::WriteFailed, error};
    }
    return {};
}

ExportResult append_export(const ProcessState& state, const std::tm& local_time, const QString& working_dir)
{
    return append_block(QDir(working_dir).filePath(export_file_name(local_time)),
                        export_block(state, local_time))
        .result;
}

}  // namespace dc::persist
