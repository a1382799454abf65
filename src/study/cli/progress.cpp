/*
 * Keeps one line of progress on standard error and redraws it in place. ProgressBar::update
 * derives the rate and the time left from the average since construction and passes them as text
 * to progress_line, which fits them to the terminal's current width. progress_line works from its
 * arguments alone, so it can be tried without a terminal. The destructor ends the line if one was
 * drawn.
 */
#include "study/cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

namespace dc::cli {

namespace {

std::string duration_text(double seconds)
{
    // Rounding to whole seconds before splitting carries properly: 3599.6 becomes 3600 and reads
    // "1:00:00", not "59:60".
    const long s = static_cast<long>(seconds + 0.5);
    char buffer[32];
    if (s >= 3600) {
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld", s / 60, s % 60);
    }
    return buffer;
}

constexpr size_t Widest_Bar = 30;
constexpr size_t Narrowest_Bar = 10;
constexpr size_t Unknown_Width = 80;  // a terminal that does not say

// The width of the terminal on standard error, read at every update: it may be resized.
size_t terminal_columns()
{
    winsize size{};
    // The call can succeed and still report 0 columns, so both are checked.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return Unknown_Width;
}

std::string bar_text(double fraction, size_t width)
{
    // Truncated, so 0.99 of 30 fills 29 and the bar is full only at the end. The limits on both
    // sides keep `width - filled` from wrapping around.
    const auto filled =
        std::min(width, static_cast<size_t>(std::max(0.0, fraction) * static_cast<double>(width)));
    // Appended piece by piece: "[" + a temporary string trips GCC 12's -Wrestrict.
    std::string text = "[";
    text.append(filled, '#');
    text.append(width - filled, '.');
    text += "] ";
    return text;
}

}  // namespace

std::string progress_line(const ProgressParts& p, size_t columns)
{
    const size_t room = columns > 0 ? columns - 1 : 0;
    const std::string count = std::to_string(p.done) + "/" + std::to_string(p.count) + " " + p.unit;
    size_t bar = Widest_Bar;
    bool rate = !p.rate.empty();
    bool detail = !p.detail.empty();
    bool left = !p.left.empty();
    // Captures by reference, so each call rebuilds the text from the current flags and bar width.
    const auto line = [&] {
        std::string text = bar > 0 ? bar_text(p.fraction, bar) : "";
        text += count;
        text += rate ? "  " + p.rate + "/s" : "";
        text += left ? "  " + p.left + " left" : "";
        text += detail ? "  " + p.detail : "";
        return text;
    };
    // Dropped one by one, the least useful first.
    const auto fits = [&] { return line().size() <= room; };
    if (!fits()) {
        rate = false;
    }
    while (!fits() && bar > Narrowest_Bar) {
        --bar;
    }
    if (!fits()) {
        bar = 0;
    }
    if (!fits()) {
        detail = false;
    }
    if (!fits()) {
        left = false;
    }
    return line().substr(0, room);
}

// Only the pointer to `unit` is kept, so the text must outlive the bar. The clock starts here, so
// time spent before the first point lowers the rate.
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
    // -1 means no estimate yet. `done` must not exceed `count`, as the difference is unsigned.
    double seconds_left = rate > 0 ? static_cast<double>(count - done) / rate : -1;
    // With a limit of 60 s, 20 s elapsed and an estimate of 100 s, 40 s is shown; without an
    // estimate the rest of the limit is shown too.
    if (time_limit_ > 0 && (seconds_left < 0 || elapsed + seconds_left > time_limit_)) {
        seconds_left = std::max(0.0, time_limit_ - elapsed);
    }
    ProgressParts parts;
    parts.done = done;
    parts.count = count;
    parts.unit = unit_;
    parts.fraction = static_cast<double>(done) / static_cast<double>(count);
    char rate_text[32];
    const auto written =
        std::to_chars(rate_text, rate_text + sizeof rate_text, rate, std::chars_format::fixed, 1);
    // to_chars writes no terminating zero, so the end of the text comes from written.ptr.
    parts.rate.assign(rate_text, written.ptr);
    parts.left = seconds_left >= 0 ? duration_text(seconds_left) : "--:--";
    parts.detail = detail;
    const std::string line = progress_line(parts, terminal_columns());
    // The carriage return goes back to the line's start, and the escape sequence erases what a
    // longer previous line left behind.
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

}  // namespace dc::cli
