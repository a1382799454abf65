#pragma once
// The progress bar of a long study on standard error: count, rate and the time left. It
// shows only when standard error is a terminal; redirected, nothing is written.

#include <chrono>
#include <cstddef>
#include <string>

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
