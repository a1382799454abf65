#pragma once
// The progress bar of a long study on standard error: count, rate and the time left. It
// shows only when standard error is a terminal; redirected, nothing is written.

#include <chrono>
#include <cstddef>

class ProgressBar {
public:
    ProgressBar();
    ~ProgressBar();  // ends the bar's line

    bool shown() const { return enabled_; }
    void update(size_t done, size_t count);

private:
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
};
