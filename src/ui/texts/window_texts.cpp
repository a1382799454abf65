#include "ui/texts/window_texts.h"

#include <array>

namespace {

// One row per text, English and Chinese side by side.
std::array<LanguageTexts, 2> make_language_texts()
{
    std::array<LanguageTexts, 2> t;
    const auto row = [&t](QString LanguageTexts::*text, const char* english, const char* chinese) {
        t[0].*text = QString::fromUtf8(english);
        t[1].*text = QString::fromUtf8(chinese);
    };
    using L = LanguageTexts;
    row(&L::error_negative, "Error, mm: {0:E3}", "错误, mm: {0:E3}");
    row(&L::error_other, "Error, mm:  {0:E3}", "错误, mm:  {0:E3}");
    row(&L::output_negative, "Output, mm: {0:E3}", "输出, mm: {0:E3}");
    row(&L::output_other, "Output, mm:  {0:E3}", "输出, mm:  {0:E3}");
    row(&L::noise, "Noise, mm: {0:E3}", "噪音, mm: {0:E3}");
    row(&L::scale, "Scale: {0:F0}", "刻度: {0:F0}");
    row(&L::set_percent_v_actuated, "Q Set, %,: {0:F1}", "Q 设置, %: {0:F1}");
    row(&L::set_percent_q_actuated, "V Set, %,: {0:F1}", "V 设置, %: {0:F1}");
    row(&L::noise_caption, "Noise:", "噪音:");
    row(&L::export_button, "File", "写入文件");
    row(&L::error_box, "Err.", "错误");
    row(&L::language_box, "中文", "En");
    row(&L::output_box, "Out. change", "输出变化");
    row(&L::span_error, "Error: {0:E0}", "错误: {0:E0}");
    row(&L::noise_error, "Error:{0:E0}", "错误:{0:E0}");
    row(&L::export_written, "The data is recorded successfully!", "数据记录成功!");
    // A full-width exclamation mark, then a blank.
    row(&L::export_failed, "Error! Unable create file.", "错误！ 无法创建文件.");
    return t;
}

// One row per text, V-actuated and Q-actuated side by side. Q is always DarkRed and V always
// ForestGreen; the readout picks the colours by the same mode.
std::array<ModeTexts, 2> make_mode_texts()
{
    std::array<ModeTexts, 2> t;
    const auto row = [&t](QString ModeTexts::*text, const char* v_actuated, const char* q_actuated) {
        t[0].*text = QString::fromUtf8(v_actuated);
        t[1].*text = QString::fromUtf8(q_actuated);
    };
    using M = ModeTexts;
    row(&M::set_percent, "Q, %: {0:F1}", "V, %: {0:F1}");
    row(&M::actuator, "V, m/min: {0:F1}", "Q, m^3/min: {0:E4}");
    row(&M::characteristic, "D(V), mm: {0:E3}", "D(Q), mm: {0:E3}");
    row(&M::actuator_box, "V", "Q");
    row(&M::set_box, "Q", "V");
    row(&M::mode_box, "V", "Q");
    return t;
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
        QStringLiteral("N: {0:F0}"),
        QStringLiteral("%: {0:F1}"),
        QStringLiteral("{0:E3}"),
        QStringLiteral("{0:E5}"),
    };
    return texts;
}
