#include "persist/export_file.h"

#include <QDir>
#include <QFile>

#include <chrono>

#include "persist/export_text.h"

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

ExportResult append_export(const ProcessState& state, const std::tm& local_time, const QString& working_dir)
{
    QFile file(QDir(working_dir).filePath(export_file_name(local_time)));
    // Appending keeps the day's earlier blocks; writing anew is the second try. Neither
    // creates the folder "data". Unbuffered: the block goes out in one write, and after a
    // failed one no buffered rest stands in the way of cutting the file back.
    constexpr QIODevice::OpenMode writing = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (!file.open(writing | QIODevice::Append) && !file.open(writing)) {
        return ExportResult::OpenFailed;
    }
    const qint64 length_before = file.size();
    const QByteArray block = export_block(state, local_time);
    const bool all_written = file.write(block) == block.size();
    if (!all_written) {
        file.resize(length_before);  // the day's file only ever holds whole blocks
    }
    file.close();  // a failed close shows in error()
    if (!all_written || file.error() != QFileDevice::NoError) {
        return ExportResult::WriteFailed;
    }
    return ExportResult::Written;
}
