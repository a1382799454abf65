#include "ui/format/number_format.h"

#include <QLocale>

// Interfaces only so far; the rendering follows.
std::string render_number(std::string_view format_text, double, const NumberLocale&) { return std::string(format_text); }
std::string render_number(std::string_view format_text, uint32_t, const NumberLocale&) { return std::string(format_text); }
std::string render_number(std::string_view format_text, int32_t, const NumberLocale&) { return std::string(format_text); }
NumberLocale number_locale(const QLocale&) { return {}; }
QString formatNumber(const QString& format_text, double) { return format_text; }
QString formatNumber(const QString& format_text, uint32_t) { return format_text; }
QString formatNumber(const QString& format_text, int32_t) { return format_text; }
