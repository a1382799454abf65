/*
 * Builds the whole block in memory, so that the caller can hand it over in one piece. export_block
 * derives the last row from the zoom, then adds the time, the header and the rows in turn; the
 * helpers all append to the same byte array, so the order of the calls is the layout of the text.
 */
#include "persist/export_text.h"

#include <charconv>
#include <string>

#include "persist/number_text.h"

namespace dc::persist {

using dc::model::Full_Scale;
using dc::model::Lang_Cn;
using dc::model::Mode_Q;
using dc::model::ProcessState;

namespace {

void append_text(QByteArray& text, const std::string& part)
{
    text.append(part.data(), static_cast<qsizetype>(part.size()));
}

void append_two_digits(QByteArray& text, int value)
{
    // Keeps the last two digits: 7 gives 07, 123 gives 23.
    text.append(static_cast<char>('0' + value / 10 % 10));
    text.append(static_cast<char>('0' + value % 10));
}

void append_header(QByteArray& text, uint32_t select_graph)
{
    // Two independent flags give four headers; the columns follow the order in append_row.
    const bool q_actuated = (select_graph & Mode_Q) != 0;
    const bool chinese = (select_graph & Lang_Cn) != 0;
    text.append("N:\t");
    text.append(chinese ? "错误1:\t\t" : "Error1:\t\t");
    text.append(q_actuated ? "P:\t\t" : "V:\t\t");
    text.append(chinese ? "输出:\t\t" : "Out:\t\t");
    text.append(chinese ? "错误2:\t\t" : "Error2:\t\t");
    text.append(q_actuated ? "-V/~P:\n" : "-P/~V:\n");
}

void append_row(QByteArray& text, const ProcessState& s, int i)
{
    char index[16];
    // to_chars writes no terminating zero, so the length comes from the returned pointer.
    const auto result = std::to_chars(index, index + sizeof index, i);
    text.append(index, result.ptr - index);
    for (const double value : {s.data_Point_Kx_out[i], s.data_Point_Ky_out[i], s.data_Point_Kz_out[i],
                               s.data_Point_Control_Error[i], s.data_Point_Out[i]}) {
        text.append('\t');
        append_text(text, export_number_text(value));
    }
    text.append('\n');
}

}  // namespace

QByteArray export_block(const ProcessState& state, const std::tm& local_time)
{
    // The load keeps Scale_M within 1..50; a 0 here must not divide by zero.
    const uint32_t zoom = state.Scale_M == 0 ? 1 : state.Scale_M;
    // The integer division drops the remainder: zoom 50 gives 4095 / 50 = 81, so rows 0 to 81.
    const int last_row = static_cast<int>(static_cast<uint32_t>(Full_Scale) / zoom);

    QByteArray text;
    // Only an estimate to save reallocations; longer text still fits.
    text.reserve((last_row + 1) * 64 + 128);
    text.append("#\n");
    append_two_digits(text, local_time.tm_hour);
    text.append(':');
    append_two_digits(text, local_time.tm_min);
    text.append(':');
    append_two_digits(text, local_time.tm_sec);
    text.append('\n');
    append_header(text, state.Select_Graph);
    for (int i = 0; i <= last_row; ++i) {
        append_row(text, state, i);
    }
    text.append('\n');
    return text;
}

}  // namespace dc::persist
