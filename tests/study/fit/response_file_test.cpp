// The response file and the export file as records: what is written reads back bit for bit, and
// a bad record is refused with its line.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "support/gauge_record.h"
#include "study/fit/export_record.h"
#include "study/fit/response_file.h"
#include "support/model_sets.h"

using dc::fit::ExportRecord;
using dc::fit::parse_export_record;
using dc::fit::parse_response_record;
using dc::fit::RecordError;
using dc::fit::response_file_text;
using dc::fit::ResponseRecord;

using dc::model::Array_Size;
using dc::model::compute_time_response;
using dc::model::Field;

namespace {

// Goes from the model through the text and back in both modes. The diameters are compared with the
// state's own array and the codes with the buffer that compute_time_response filled, so neither
// the writer nor the parser may round.
TEST(ResponseFile, WrittenResponseReadsBackBitForBit)
{
    for (const bool mode_q : {false, true}) {
        auto ps = bench_plant(mode_q);
        ps->pid_out_msk = 0.5;
        std::vector<double> codes(Array_Size);
        ASSERT_TRUE(compute_time_response(*ps, codes.data()));
        const std::string text = response_file_text("diameter_study run", *ps, codes.data());
        // rfind with position 0 can match only at the start, so this is a test for a prefix.
        EXPECT_EQ(text.rfind("# diameter_study run\n# settings: Select_Graph=", 0), 0u);
        EXPECT_NE(text.find(" D_Int_Err=2 Speed_Max_Err=-3 Power_Q_Max_Err=4 "), std::string::npos);
        EXPECT_NE(text.find("\nstep,code,diameter\n0,,3.6\n1,"), std::string::npos);

        auto parsed = parse_response_record(text);
        // The streamed message is evaluated only when the assertion fails, so std::get does not
        // throw on a good record.
        ASSERT_TRUE(std::holds_alternative<ResponseRecord>(parsed)) << std::get<RecordError>(parsed).message;
        const ResponseRecord& record = std::get<ResponseRecord>(parsed);
        ASSERT_EQ(record.steps(), static_cast<size_t>(Array_Size));
        EXPECT_TRUE(record.has_codes);
        EXPECT_TRUE(record.settings.empty());  // the settings line is a comment
        // The row of step 0 has an empty code field, which reads back as NaN. NaN equals nothing,
        // so the code comparison below begins at step 1.
        EXPECT_TRUE(std::isnan(record.code[0]));
        for (int s = 0; s < Array_Size; ++s) {
            // Comparing bits is stricter than ==, which would take 0.0 and -0.0 for equal.
            ASSERT_EQ(bits(record.diameter[s]), bits(ps->data_Point_Kz_out[s])) << "step " << s;
            if (s > 0) {
                ASSERT_EQ(record.code[s], codes[s]) << "step " << s;
            }
        }
    }
}

// Makes `count` rows from step `first` on, with no line break missing at the end, so calls can be
// chained: rows(5) + rows(20, 5) runs from step 0 to 24. Step 0 gets an empty code, as in a
// written file.
std::string rows(int count, int first = 0)
{
    std::string text;
    for (int s = first; s < first + count; ++s) {
        text += std::to_string(s) + "," + (s == 0 ? "" : "2000") + ",3.6\n";
    }
    return text;
}

// Gathers the liberties a record may take: columns in either order, blanks around names and around
// '=', an empty line, CRLF ends, exponents and no code column. Of the five comment lines only "#
// set" and "#set" count as settings; "# settings:" and "# setup" merely begin alike and must not
// be read as such.
TEST(ResponseFile, RecordWithoutCodesAndWithSetLines)
{
    const std::string text =
        "# from the line's log\n# set Marker=0.3\n# settings: D_Int_Err=5\n# setup of the line\n#set "
        "P_Factor = 35\n"
        "\r\ndiameter , step\r\n" +
        [] {
            std::string t;
            for (int s = 0; s < 25; ++s) {
                // Step 24 becomes "3.624e0,24", the value checked below. The 25 rows stay above
                // the minimum of 20 that a fit needs.
                t += "3." + std::to_string(600 + s) + "e0," + std::to_string(s) + "\r\n";
            }
            return t;
        }();
    auto parsed = parse_response_record(text);
    ASSERT_TRUE(std::holds_alternative<ResponseRecord>(parsed)) << std::get<RecordError>(parsed).message;
    const ResponseRecord& record = std::get<ResponseRecord>(parsed);
    EXPECT_EQ(record.steps(), 25u);
    EXPECT_FALSE(record.has_codes);
    EXPECT_EQ(record.diameter[24], 3.624);
    ASSERT_EQ(record.settings.size(), 2u);
    EXPECT_EQ(record.settings[0].field, Field::Marker);
    EXPECT_EQ(record.settings[0].value, 0.3);
    EXPECT_EQ(record.settings[1].field, Field::P_Factor);
    EXPECT_EQ(record.settings[1].value, 35);
}

struct BadRecord {
    const char* name;
    std::string text;
    // Counted from 1; 0 where the fault belongs to no line, as in an empty text.
    size_t line;
    // Only a part of the expected message, looked up with find.
    const char* says;
};

TEST(ResponseFile, BadRecordsAreRefusedWithTheirLine)
{
    const std::string head = "step,code,diameter\n";
    const BadRecord cases[] = {
        {"no header", "", 0, "no header line"},
        {"header without diameter", "step,code\n" + rows(20), 1, "does not name the columns"},
        {"no step 0", head + rows(20, 1), 2, "the first step is 1; a record begins at step 0"},
        {"repeated step", head + rows(5) + "4,2000,3.6\n" + rows(20, 5), 7, "step 4 where step 5 comes next"},
        {"step out of order", head + rows(5) + "6,2000,3.6\n", 7, "step 6 where step 5 comes next"},
        {"step not a number", head + rows(5) + "five,2000,3.6\n", 7, "step 'five' is not a whole number"},
        {"diameter not a number", head + rows(5) + "5,2000,3,6\n", 7, "4 values where the header names 3"},
        {"diameter word", head + rows(5) + "5,2000,nan\n", 7, "diameter 'nan' is not a number"},
        {"diameter empty", head + rows(5) + "5,2000,\n", 7, "diameter '' is not a number"},
        {"code above the range", head + rows(5) + "5,4096,3.6\n", 7,
         "code 4096 is not a whole code within 0..4095"},
        {"code below the range", head + rows(5) + "5,-1,3.6\n", 7, "code -1 is not a whole code"},
        {"code not whole", head + rows(5) + "5,12.5,3.6\n", 7, "code 12.5 is not a whole code"},
        {"code not a number", head + rows(5) + "5,x,3.6\n", 7, "code 'x' is not a number"},
        {"too few steps", head + rows(19), 20, "the record has 19 steps; a fit needs at least 20"},
        {"step beyond the response", head + rows(4097), 4098,
         "step 4096 is beyond the response's last step 4095"},
        {"unknown field", "# set Kp=3\n" + head + rows(20), 1, "'Kp' is not a field of the settings file"},
        {"value out of range", "# set D_Int_Err=30\n" + head + rows(20), 1,
         "30 is out of range; D_Int_Err takes"},
        {"set without value", "# set Marker\n" + head + rows(20), 1, "'# set' takes FIELD=VALUE"},
        {"set after the header", head + "# set Marker=0.2\n" + rows(20), 2, "belong before the header"},
    };
    for (const BadRecord& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_response_record(c.text);
        ASSERT_TRUE(std::holds_alternative<RecordError>(parsed));
        const RecordError& error = std::get<RecordError>(parsed);
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    }
}

// An export value as the export writes it: %.4e with ".".
std::string export_number(double value)
{
    // Four decimals need at most 12 characters, as in -1.2345e+308, so the conversion cannot run
    // out of room.
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 4);
    // to_chars writes no terminating null; the end has to come from result.ptr.
    std::string text(buffer, result.ptr);
    // to_chars writes e+00 as the export does; nothing to change.
    return text;
}

// Builds one block: the line '#', a time, the header, the rows and a closing empty line. Only the
// fourth value of a row comes from `response`, under the output heading; the others are constants,
// so reading a wrong column shows up. Most headings are followed by two tabs but values by one, so
// headings and values do not line up by counting tabs. `response` must hold at least `rows_count`
// values.
std::string export_block(const std::vector<double>& response, bool mode_q, bool chinese, int rows_count)
{
    std::string text = "#\n14:15:00\nN:\t";
    text += chinese ? "错误1:\t\t" : "Error1:\t\t";
    text += mode_q ? "P:\t\t" : "V:\t\t";
    text += chinese ? "输出:\t\t" : "Out:\t\t";
    text += chinese ? "错误2:\t\t" : "Error2:\t\t";
    text += mode_q ? "-V/~P:\n" : "-P/~V:\n";
    for (int i = 0; i < rows_count; ++i) {
        text += std::to_string(i) + "\t" + export_number(-1e-5) + "\t" + export_number(2048) + "\t" +
                export_number(response[i]) + "\t" + export_number(-1) + "\t" + export_number(3.6) + "\n";
    }
    return text + "\n";
}

// Joins three blocks that differ in mode, language and length, so that the step count tells which
// one was read. Without a block number the last is taken; numbers count from 1.
TEST(ExportRecord, BlockColumnOutIsTheRecord)
{
    const TrueResponse v = true_response(*bench_plant(false));
    const TrueResponse q = true_response(*bench_plant(true));
    const std::string file = export_block(v.diameter, false, false, Array_Size) +
                             export_block(q.diameter, true, true, 82) +
                             export_block(v.diameter, false, true, 2048);
    auto last = parse_export_record(file);
    ASSERT_TRUE(std::holds_alternative<ExportRecord>(last)) << std::get<RecordError>(last).message;
    EXPECT_EQ(std::get<ExportRecord>(last).block, 3u);
    EXPECT_EQ(std::get<ExportRecord>(last).blocks, 3u);
    EXPECT_EQ(std::get<ExportRecord>(last).record.steps(), 2048u);
    EXPECT_FALSE(std::get<ExportRecord>(last).record.has_codes);

    auto second = parse_export_record(file, 2);
    ASSERT_TRUE(std::holds_alternative<ExportRecord>(second));
    const ExportRecord& record = std::get<ExportRecord>(second);
    EXPECT_TRUE(record.mode_q);
    ASSERT_EQ(record.record.steps(), 82u);
    for (size_t s = 0; s < 82; ++s) {
        // Between 1 and 10, four decimals are off by at most 0.00005; the factor leaves room for
        // the binary rounding of the comparison.
        EXPECT_NEAR(record.record.diameter[s], q.diameter[s], 0.00005 * 1.0001) << s;
    }
    // No tolerance here: the parser must return the very double that the printed text stands for.
    EXPECT_EQ(record.record.diameter[1], std::stod(export_number(q.diameter[1])));

    struct Bad {
        std::string text;
        // nullopt asks for the default choice, the last block.
        std::optional<size_t> block;
        size_t line;
        const char* says;
    };
    std::string bad_value = export_block(v.diameter, false, false, 30);
    // The leading line break keeps the search from matching inside a row such as 15; the + 1 then
    // steps over it to the row's first character.
    const size_t row_5 = bad_value.find("\n5\t") + 1;
    bad_value.replace(row_5, bad_value.find('\n', row_5) - row_5, "5\t0\t0\tNaN\t0\t0");
    const Bad bad[] = {
        {"", std::nullopt, 0, "no export block"},
        {file, 4, 0, "there is no block 4; the file holds 3 blocks"},
        {file, 0, 0, "there is no block 0"},
        {"step,diameter\n", std::nullopt, 1, "does not begin with a block's line '#'"},
        {"#\n14:15:00\nstep\n", std::nullopt, 3, "not the header of an export block"},
        {export_block(v.diameter, false, false, 19), std::nullopt, 3, "block 1 has 19 rows"},
        {bad_value, std::nullopt, 9, "'NaN' is not a number"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.says);
        auto parsed = parse_export_record(b.text, b.block);
        ASSERT_TRUE(std::holds_alternative<RecordError>(parsed));
        EXPECT_EQ(std::get<RecordError>(parsed).line, b.line);
        EXPECT_NE(std::get<RecordError>(parsed).message.find(b.says), std::string::npos)
            << std::get<RecordError>(parsed).message;
    }
}

}  // namespace
