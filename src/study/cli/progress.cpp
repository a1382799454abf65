#include "study/cli/progress.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

namespace {

std::string duration_text(double seconds)
{
    const long s = static_cast<long>(seconds + 0.5);
    char buffer[32];
    if (s >= 3600) {
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld", s / 60, s % 60);
    }
    return buffer;
}

}  // namespace

ProgressBar::ProgressBar(const char* unit)
    : enabled_(isatty(STDERR_FILENO) == 1), unit_(unit), start_(std::chrono::steady_clock::now())
{
}

ProgressBar::~ProgressBar()
{
    if (drawn_) {
        std::fputs("\n", stderr);
    }
}

void ProgressBar::update(size_t done, size_t count, const std::string& detail)
{
    if (!enabled_ || count == 0) {
        return;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    constexpr int width = 30;
    const int filled = static_cast<int>(static_cast<double>(done) / static_cast<double>(count) * width);
    const std::string bar = std::string(filled, '#') + std::string(width - filled, '.');
    double seconds_left = rate > 0 ? static_cast<double>(count - done) / rate : -1;
    if (time_limit_ > 0 && (seconds_left < 0 || elapsed + seconds_left > time_limit_)) {
        seconds_left = std::max(0.0, time_limit_ - elapsed);
    }
    const std::string left = seconds_left >= 0 ? duration_text(seconds_left) : "--:--";
    char rate_text[32];
    const auto written =
        std::to_chars(rate_text, rate_text + sizeof rate_text - 1, rate, std::chars_format::fixed, 1);
    *written.ptr = '\0';
    std::fprintf(stderr, "\r[%s] %zu/%zu %s  %s/s  %s left  %s\x1b[K", bar.c_str(), done, count, unit_,
                 rate_text, left.c_str(), detail.c_str());
    std::fflush(stderr);
    drawn_ = true;
}
