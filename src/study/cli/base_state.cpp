#include "study/cli/base_state.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "model/parameter_fields.h"
#include "study/field_values.h"
#include "ui/headless/headless_settings_load.h"

namespace dc::cli {

using dc::study::apply_field_value;
using dc::study::parse_field_value;

using dc::headless::load_base_state;

using dc::model::Field;
using dc::model::FieldInfo;
using dc::model::find_field;
using dc::model::persisted_fields;
using dc::model::ProcessState;

namespace {

// A settings file is 17 short lines; what a stream sends beyond this is not read.
constexpr size_t Max_Stream_Bytes = 1 << 20;

bool is_stream(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
}

// The bytes of a pipe or device up to its end (or Max_Stream_Bytes); nothing when it cannot
// be read.
std::optional<QByteArray> stream_bytes(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[4096];
    while (static_cast<size_t>(bytes.size()) < Max_Stream_Bytes) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<qsizetype>(got));
    }
    ::close(fd);
    return bytes.left(static_cast<qsizetype>(Max_Stream_Bytes));
}

}  // namespace

std::unique_ptr<ProcessState> load_study_base_state(const std::string& path)
{
    auto ps = std::make_unique<ProcessState>();  // as at process start: zero, Redraw_Sign set
    if (is_stream(path)) {
        // A pipe given by name (--ini <(...)) is read as a stream. The window's load reads
        // regular files only, so the bytes are loaded from a private copy of them.
        QTemporaryFile copy;
        const std::optional<QByteArray> bytes = stream_bytes(path);
        if (bytes && copy.open() && copy.write(*bytes) == bytes->size() && copy.flush()) {
            load_base_state(*ps, copy.fileName());
            return ps;
        }
    }
    load_base_state(*ps, QString::fromStdString(path));
    return ps;
}

std::string apply_override(ProcessState& ps, std::string_view field, std::string_view value)
{
    const FieldInfo* info = find_field(field);
    if (info == nullptr) {
        std::string message =
            "unknown field '" + std::string(field) + "'; the fields are those of the settings file:";
        for (const FieldInfo& known : persisted_fields()) {
            message += std::string(" ") + known.name + (known.field == Field::D_Ext_Last ? "" : ",");
        }
        return message;
    }
    const auto parsed = parse_field_value(info->field, value);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        return *error;
    }
    apply_field_value(ps, info->field, std::get<double>(parsed));
    return {};
}

}  // namespace dc::cli
