#pragma once
// The progress bar of a long study on standard error: count, rate and the time left. It
// shows only when standard error is a terminal; redirected, nothing is written. The line is
// never wider than the terminal, so that it is redrawn in place and does not scroll.

#include <chrono>
#include <cstddef>
#include <string>

namespace dc::cli {

// What one progress line says, each part as text.
struct ProgressParts {
    size_t done = 0;
    size_t count = 0;
    std::string unit;     // "points", "settings"
    double fraction = 0;  // of the bar
    std::string rate;     // "12.5" (per second)
    std::string left;     // "1:05"
    std::string detail;   // e.g. "best: width 3550, noise 0.0012 mm"
};

// The line for a terminal `columns` wide, at most columns - 1 characters (a character in the
// last column would move the cursor to the next line on some terminals). Where everything
// does not fit, the least useful parts go first: the rate, then the bar (narrower, then
// none), then the detail, then the time left; the count stays, cut short at worst.
std::string progress_line(const ProgressParts& parts, size_t columns);

class ProgressBar {
public:
    // `unit`: what is counted ("points", "settings").
    explicit ProgressBar(const char* unit = "points");
    ~ProgressBar();  // ends the bar's line

    bool shown() const { return enabled_; }
    // The time left is never shown beyond this many seconds from the start (0: no limit).
    void set_time_limit(double seconds) { time_limit_ = seconds; }
    // `detail` follows the time left, e.g. "best 3550 codes".
    void update(size_t done, size_t count, const std::string& detail = {});

private:
    bool enabled_;
    bool drawn_ = false;
    const char* unit_;
    double time_limit_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace dc::cli
