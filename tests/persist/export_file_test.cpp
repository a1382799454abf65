// The data export: file name, block layout, appending, failures and the locale.

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

#include "persist/export_file.h"
#include "persist/export_text.h"
#include "persist/file_size_signal.h"
#include "persist/settings_writer.h"
#include "persist_test_support.h"
#include "support/child_process.h"
#include "support/local_time.h"

using dc::persist::append_export;
using dc::persist::export_block;
using dc::persist::export_file_name;
using dc::persist::ExportResult;
using dc::persist::ignore_file_size_signal;
using dc::persist::settings_file_text;

using dc::model::Lang_Cn;
using dc::model::Mode_Q;
using dc::model::Pid_On;
using dc::model::ProcessState;
using dc::model::Show_Err;

namespace {

// Splitting at LF leaves an empty last element when the text ends in LF. In an export block, index
// 0 is "#", 1 the time, 2 the header, and row n is at 3 + n; the tests below index by that.
QList<QByteArray> lines_of(const QByteArray& text) { return text.split('\n'); }

// Each test gets its own temporary folder and its own state, so neither files nor changed fields
// carry over from one test to another. The folder is removed with the fixture.
class Export : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ProcessState> state = fresh_state();

    void SetUp() override
    {
        // The names from export_file_name start with "data/", and append_export does not create
        // that folder, so it has to exist before the first export.
        QDir(dir.path()).mkdir("data");
        // At zoom 1 a block has a row for each of the 4096 steps, so row i holds element i of the
        // data arrays. Tests that need a short block set 50.
        state->Scale_M = 1;
    }
    QString file_of(const std::tm& t) const { return dir.filePath(export_file_name(t)); }
};

// The two year digits are those of the ISO week's year, which can differ from the calendar year
// around New Year. 30 December 2024 is a Monday in week 1 of 2025, hence 25; 2 January 2000 is a
// Sunday still in the last week of 1999, hence 99. 31 December 2026 is a Thursday and keeps 26.
TEST(ExportFileName, DayMonthAndIsoWeekBasedYear)
{
    EXPECT_EQ(export_file_name(local_time(2024, 12, 30)), "data/data_301225.txt");
    EXPECT_EQ(export_file_name(local_time(2021, 1, 1)), "data/data_010120.txt");
    EXPECT_EQ(export_file_name(local_time(2023, 6, 15)), "data/data_150623.txt");
    EXPECT_EQ(export_file_name(local_time(2000, 1, 2)), "data/data_020199.txt");
    EXPECT_EQ(export_file_name(local_time(2026, 12, 31)), "data/data_311226.txt");
}

TEST(ExportFileName, AgreesWithStrftimeEveryDayAroundManyNewYears)
{
    // strftime's %d%m%g is what the name is made of; compare day by day over 41 years.
    std::tm day = local_time(1990, 1, 1, 12, 0, 0);
    // The start is noon, so an hour's shift for daylight saving time cannot move a later day's
    // date.
    std::mktime(&day);
    for (int n = 0; n < 41 * 366; ++n) {
        std::tm t = day;
        t.tm_mday += n;
        std::mktime(&t);  // normalizes the date and fills weekday and day of the year
        char digits[16];
        std::strftime(digits, sizeof digits, "%d%m%g", &t);
        // An assertion rather than an expectation: the first wrong day ends the loop instead of
        // reporting thousands. The printed n is the number of days after 1 January 1990.
        ASSERT_EQ(export_file_name(t), QStringLiteral("data/data_%1.txt").arg(digits)) << n;
    }
}

TEST_F(Export, RowsFollowTheZoom)
{
    struct Zoom {
        uint32_t scale;
        int rows;
    };
    // The row count is 4096 / zoom rounded up: 4096 / 3 = 1365.3 gives 1366, and 4096 / 50 = 81.92
    // gives 82.
    for (const Zoom zoom : {Zoom{1, 4096}, Zoom{2, 2048}, Zoom{3, 1366}, Zoom{50, 82}}) {
        SCOPED_TRACE(zoom.scale);
        state->Scale_M = zoom.scale;
        const QList<QByteArray> lines = lines_of(export_block(*state, local_time(2023, 6, 15)));
        // "#", time, header, rows, the empty line, and what split() finds after the last LF.
        ASSERT_EQ(lines.size(), 3 + zoom.rows + 2);
        EXPECT_EQ(lines[3], "0\t0.0000e+00\t0.0000e+00\t0.0000e+00\t0.0000e+00\t0.0000e+00");
        // The first column counts rows, not steps: at zoom 50 the last row is labelled 81.
        EXPECT_TRUE(lines[2 + zoom.rows].startsWith(QByteArray::number(zoom.rows - 1) + "\t"));
        EXPECT_EQ(lines[3 + zoom.rows], "");
        EXPECT_EQ(lines.back(), "");
    }
}

// Each column of row 7 gets a different value, so two swapped columns would show. Rows 8 and 4095
// cover non-finite values, a three-digit exponent and the last row.
TEST_F(Export, RowValuesInColumnOrder)
{
    const int i = 7;
    state->data_Point_Kx_out[i] = 0.0000123456;
    state->data_Point_Ky_out[i] = 2048;
    state->data_Point_Kz_out[i] = 3.6;
    state->data_Point_Control_Error[i] = -1;
    state->data_Point_Out[i] = 0;
    state->data_Point_Kx_out[8] = std::numeric_limits<double>::quiet_NaN();
    state->data_Point_Out[8] = -std::numeric_limits<double>::infinity();
    state->data_Point_Kx_out[4095] = 1e-300;
    const QList<QByteArray> lines = lines_of(export_block(*state, local_time(2023, 6, 15)));
    EXPECT_EQ(lines[3 + 7], "7\t1.2346e-05\t2.0480e+03\t3.6000e+00\t-1.0000e+00\t0.0000e+00");
    EXPECT_EQ(lines[3 + 8], "8\tNaN\t0.0000e+00\t0.0000e+00\t0.0000e+00\t-Infinity");
    EXPECT_EQ(lines[3 + 4095], "4095\t1.0000e-300\t0.0000e+00\t0.0000e+00\t0.0000e+00\t0.0000e+00");
}

// Only Mode_Q and Lang_Cn choose the header. The last case sets further bits as well and must give
// the same line as those two alone.
TEST_F(Export, HeaderOfEachModeAndLanguage)
{
    struct Header {
        uint32_t bits;
        const char* line;
    };
    const Header headers[] = {
        {0, "N:\tError1:\t\tV:\t\tOut:\t\tError2:\t\t-P/~V:"},
        {Mode_Q, "N:\tError1:\t\tP:\t\tOut:\t\tError2:\t\t-V/~P:"},
        {Lang_Cn, "N:\t错误1:\t\tV:\t\t输出:\t\t错误2:\t\t-P/~V:"},
        {Mode_Q | Lang_Cn | Pid_On | Show_Err | 512, "N:\t错误1:\t\tP:\t\t输出:\t\t错误2:\t\t-V/~P:"},
    };
    for (const auto& h : headers) {
        state->Select_Graph = h.bits;
        EXPECT_EQ(lines_of(export_block(*state, local_time(2023, 6, 15)))[2], QByteArray(h.line));
    }
}

TEST_F(Export, QActuatedEnglishExportAtQuarterPastTwo)
{
    state->Select_Graph = Mode_Q;
    state->Scale_M = 50;
    const std::tm t = local_time(2023, 6, 15, 14, 15, 0);
    ASSERT_EQ(append_export(*state, t, dir.path()), ExportResult::Written);
    const QByteArray text = read_bytes(dir.filePath("data/data_150623.txt"));
    EXPECT_TRUE(text.startsWith("#\n14:15:00\nN:\tError1:\t\tP:\t\tOut:\t\tError2:\t\t-V/~P:\n0\t"));
    // Zoom 50 ends at row 81. The two LFs are the end of that row and the empty line that closes
    // the block.
    EXPECT_TRUE(text.endsWith("\n81\t0.0000e+00\t0.0000e+00\t0.0000e+00\t0.0000e+00\t0.0000e+00\n\n"));
    EXPECT_FALSE(text.contains('\r'));
}

TEST_F(Export, ChineseHeaderIsUtf8WithoutByteOrderMark)
{
    state->Select_Graph = Lang_Cn;
    ASSERT_EQ(append_export(*state, local_time(2023, 6, 15, 9, 5, 7), dir.path()), ExportResult::Written);
    const QByteArray text = read_bytes(dir.filePath("data/data_150623.txt"));
    // Starting with "#" rules out a byte order mark. The literal is split before "1" because a hex
    // escape takes in every hex digit that follows, so "\xaf1" would be read as one escape.
    EXPECT_TRUE(
        text.startsWith("#\n09:05:07\nN:\t\xe9\x94\x99\xe8\xaf\xaf"
                        "1:\t\t"));
}

TEST_F(Export, ExportsOfOneDayAppendToOneFile)
{
    write_bytes(file_of(local_time(2023, 6, 15)), "earlier content\n");
    for (const int minute : {1, 2, 3}) {
        ASSERT_EQ(append_export(*state, local_time(2023, 6, 15, 23, minute, 59), dir.path()),
                  ExportResult::Written);
    }
    const QByteArray block = export_block(*state, local_time(2023, 6, 15, 23, 1, 59));
    const QByteArray text = read_bytes(file_of(local_time(2023, 6, 15)));
    // The blocks differ only in their time line, so the expected text is made from the first
    // block. QByteArray::replace changes its object in place, which is why each use works on a
    // copy.
    EXPECT_EQ(text, "earlier content\n" + block + QByteArray(block).replace("23:01:59", "23:02:59") +
                        QByteArray(block).replace("23:01:59", "23:03:59"));

    // The next day starts a file of its own.
    ASSERT_EQ(append_export(*state, local_time(2023, 6, 16, 0, 0, 1), dir.path()), ExportResult::Written);
    EXPECT_EQ(read_bytes(dir.filePath("data/data_160623.txt")),
              QByteArray(block).replace("23:01:59", "00:00:01"));
    // Two days, two files, and nothing else left in the folder.
    EXPECT_EQ(QDir(dir.filePath("data")).entryList(QDir::Files).size(), 2);
}

TEST_F(Export, MissingFolderFailsToOpenAndCreatesNothing)
{
    QTemporaryDir empty;
    EXPECT_EQ(append_export(*state, local_time(2023, 6, 15), empty.path()), ExportResult::OpenFailed);
    EXPECT_TRUE(
        QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// Opening /dev/full succeeds and writing to it fails for lack of space. A link under the day's
// file name therefore leads the export past the open, and the result must be WriteFailed, not
// OpenFailed.
TEST_F(Export, FullDeviceIsAWriteFailure)
{
    if (!QFile::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here; the file size limit test covers the failure";
    }
    const std::tm t = local_time(2023, 6, 15);
    ASSERT_TRUE(QFile::link("/dev/full", file_of(t)));
    EXPECT_EQ(append_export(*state, t, dir.path()), ExportResult::WriteFailed);
}

TEST_F(Export, FileSizeLimitIsAWriteFailure)
{
    const std::tm t = local_time(2023, 6, 15);
    // A block that fits the buffer reaches the disk only when the buffer is flushed, so its
    // failure shows there and not at the write call.
    for (const uint32_t zoom : {1u, 50u}) {  // a block larger and one smaller than Qt's write buffer
        SCOPED_TRACE(zoom);
        state->Scale_M = zoom;
        ExportResult result{};
        {
            // The limit lasts only to the end of this block; the export further down has to run
            // without it.
            const FileSizeLimit limit(1000);  // far less than a block
            result = append_export(*state, t, dir.path());
        }
        EXPECT_EQ(result, ExportResult::WriteFailed);
        // With room on the disk the same export is written.
        QFile::remove(file_of(t));
        EXPECT_EQ(append_export(*state, t, dir.path()), ExportResult::Written);
        EXPECT_EQ(read_bytes(file_of(t)), export_block(*state, t));
        // The next zoom must start without a file, or its export would be appended to this one.
        QFile::remove(file_of(t));
    }
}

TEST_F(Export, FailedExportIsCutBackToTheBlocksBeforeIt)
{
    const std::tm day = local_time(2023, 6, 15, 10, 0, 0);
    ASSERT_EQ(append_export(*state, day, dir.path()), ExportResult::Written);
    const QByteArray earlier = read_bytes(file_of(day));
    for (const uint32_t zoom : {1u, 50u}) {  // the limit hit inside a large block and inside a small one
        SCOPED_TRACE(zoom);
        state->Scale_M = zoom;
        const qsizetype block_size = export_block(*state, day).size();
        // In a child set up as the program is: the write past the limit fails.
        const ChildEnd end = run_in_child([&] {
            // Writing past the limit raises SIGXFSZ, which by default ends the process. Only when
            // it is ignored does the write return an error that the export can report.
            ignore_file_size_signal();
            // Leaves room for half of the new block, so part of it can reach the file before the
            // failure and has to be cut off again.
            lower_file_size_limit(static_cast<rlim_t>(earlier.size() + block_size / 2));
            return append_export(*state, day, dir.path()) == ExportResult::WriteFailed ? 0 : 1;
        });
        EXPECT_TRUE(exited_with_zero(end)) << end;
        const QByteArray after = read_bytes(file_of(day));
        EXPECT_EQ(after.size(), earlier.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of thousands of
        // rows.
        EXPECT_TRUE(after == earlier);
    }
    // The next export that succeeds appends right after the whole blocks.
    const std::tm later = local_time(2023, 6, 15, 10, 5, 0);
    // Scale_M is still 50 from the loop, so this is a small block after the large first one.
    ASSERT_EQ(append_export(*state, later, dir.path()), ExportResult::Written);
    EXPECT_TRUE(read_bytes(file_of(day)) == earlier + export_block(*state, later));
}

TEST_F(Export, PointWhateverTheLocale)
{
    state->data_Point_Kz_out[0] = 3.6;
    state->D_Ext = 3.6;
    state->Speed_Max = -0.00001;
    const GermanLocale german;
    // Qt's locale is switched in any case, the C library's only where a German one is installed;
    // the printf check makes sense only then.
    if (german.c_locale_switched()) {
        char printed[32];
        std::snprintf(printed, sizeof printed, "%g", 3.6);
        ASSERT_STREQ(printed, "3,6");  // the C library really uses the comma now
    }
    EXPECT_EQ(QLocale().decimalPoint(), ",");

    const std::tm t = local_time(2023, 6, 15);
    ASSERT_EQ(append_export(*state, t, dir.path()), ExportResult::Written);
    EXPECT_EQ(lines_of(read_bytes(file_of(t)))[3],
              "0\t0.0000e+00\t0.0000e+00\t3.6000e+00\t0.0000e+00\t0.0000e+00");
    const QByteArray settings = settings_file_text(*state);
    EXPECT_EQ(lines_of(settings)[1], "3.6");
    EXPECT_EQ(lines_of(settings)[3], "-1e-05");
}

}  // namespace
