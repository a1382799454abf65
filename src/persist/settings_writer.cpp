#include "persist/settings_writer.h"

#include <QSaveFile>

#include <charconv>
#include <cstdint>

#include "persist/number_text.h"
#include "persist/regular_file.h"
#include "persist/settings_fields.h"

namespace dc::persist {

using dc::model::ProcessState;

namespace {
void append_value(QByteArray& text, uint32_t value)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr - digits);
}

void append_value(QByteArray& text, double value)
{
    const std::string written = settings_number_text(value);
    text.append(written.data(), static_cast<qsizetype>(written.size()));
}
}  // namespace

QByteArray settings_file_text(const ProcessState& state)
{
    QByteArray text;
    visit_persisted_fields(state, [&text](const auto& field, const auto& /*snapshot*/) {
        append_value(text, field);
        text.append('\n');
    });
    return text;
}

bool replace_file_contents(const QString& path, const QByteArray& bytes)
{
    if (exists_but_not_regular_file(path)) {
        return false;  // never replaced by a regular file, nor written to
    }
    QSaveFile file(path);
    // In a folder where no temporary file can be made (no write permission) while the
    // file itself may be written, it is written in place: the plain rewrite, which a full
    // disk can cut short, rather than no rewrite at all. Everywhere else the rewrite stays
    // atomic.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // commit() alone misses an error of the final flush (Qt 6.4 checks only the errors of
    // write() calls), so flush here and cancel on any failure.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
    }
    return file.commit();  // false after cancelWriting; the temporary file is removed
}

}  // namespace dc::persist
