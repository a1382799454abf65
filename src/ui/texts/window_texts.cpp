#include "ui/texts/window_texts.h"

#include <array>

namespace dc::texts {

namespace {

// A table of two columns, filled one row (one text in both columns) at a time.
template <typename Texts>
struct TwoColumns {
    std::array<Texts, 2> column;

    void row(QString Texts::*text, const char* first, const char* second)
    {
        column[0].*text = QString::fromUtf8(first);
        column[1].*text = QString::fromUtf8(second);
    }
};

// English and Chinese side by side.
std::array<LanguageTexts, 2> make_language_texts()
{
    TwoColumns<LanguageTexts> t;
    using L = LanguageTexts;
    t.row(&L::error_negative, "Error, mm: {0:E3}", "错误, mm: {0:E3}");
    t.row(&L::error_other, "Error, mm:  {0:E3}", "错误, mm:  {0:E3}");
    t.row(&L::output_negative, "Output, mm: {0:E3}", "输出, mm: {0:E3}");
    t.row(&L::output_other, "Output, mm:  {0:E3}", "输出, mm:  {0:E3}");
    t.row(&L::noise, "Noise, mm: {0:E3}", "噪音, mm: {0:E3}");
    t.row(&L::scale, "Scale: {0:F0}", "刻度: {0:F0}");
    t.row(&L::set_percent_v_actuated, "Q Set, %,: {0:F1}", "Q 设置, %: {0:F1}");
    t.row(&L::set_percent_q_actuated, "V Set, %,: {0:F1}", "V 设置, %: {0:F1}");
    t.row(&L::noise_caption, "Noise:", "噪音:");
    t.row(&L::export_button, "File", "写入文件");
    t.row(&L::error_box, "Err.", "错误");
    t.row(&L::language_box, "中文", "En");
    t.row(&L::output_box, "Out. change", "输出变化");
    t.row(&L::span_error, "Error: {0:E0}", "错误: {0:E0}");
    t.row(&L::noise_error, "Error:{0:E0}", "错误:{0:E0}");
    t.row(&L::export_written, "The data is recorded successfully!", "数据记录成功!");
    // A full-width exclamation mark, then a blank.
    t.row(&L::export_failed, "Error! Unable create file.", "错误！ 无法创建文件.");
    return t.column;
}

// V-actuated and Q-actuated side by side. Q is always DarkRed and V always ForestGreen; the
// readout picks the colours by the same mode.
std::array<ModeTexts, 2> make_mode_texts()
{
    TwoColumns<ModeTexts> t;
    using M = ModeTexts;
    t.row(&M::set_percent, "Q, %: {0:F1}", "V, %: {0:F1}");
    t.row(&M::actuator, "V, m/min: {0:F1}", "Q, m^3/min: {0:E4}");
    t.row(&M::characteristic, "D(V), mm: {0:E3}", "D(Q), mm: {0:E3}");
    t.row(&M::actuator_box, "V", "Q");
    t.row(&M::set_box, "Q", "V");
    t.row(&M::mode_box, "V", "Q");
    return t.column;
}

}  // namespace

const LanguageTexts& language_texts(bool chinese)
{
    static const std::array<LanguageTexts, 2> texts = make_language_texts();
    return texts[chinese ? 1 : 0];
}

const ModeTexts& mode_texts(bool mode_q)
{
    static const std::array<ModeTexts, 2> texts = make_mode_texts();
    return texts[mode_q ? 1 : 0];
}

const FixedTexts& fixed_texts()
{
    static const FixedTexts texts{
        .code = QStringLiteral("N: {0:F0}"),
        .controller_output = QStringLiteral("%: {0:F1}"),
        .noise_value = QStringLiteral("{0:E3}"),
        .span = QStringLiteral("{0:E5}"),
        .full_scale_output = QStringLiteral("{0:F5}"),
        .scale_at_creation = QStringLiteral("Scale:"),
    };
    return texts;
}

}  // namespace dc::texts
