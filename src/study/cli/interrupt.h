#pragma once
// Stopping a long study: Ctrl-C (SIGINT), SIGTERM (a batch scheduler's time limit) or SIGHUP
// (the terminal went away) asks the study to stop; it writes what it has, marked
// incomplete, and ends with 128 + the signal's number. A second signal ends it at once.

#include <atomic>
#include <cstddef>
#include <string>

namespace dc::cli {

// Installs the handler; returns the flag that the first of the signals sets.
const std::atomic<bool>& install_interrupt_flag();

// 128 + the number of the signal that stopped the study: 130 for Ctrl-C, 143 for SIGTERM.
int interrupted_exit_status();

// What stopped the study, for its messages: "Ctrl-C", "SIGTERM" or "SIGHUP".
std::string interrupting_signal_name();

// "300 of 1681 points (interrupted by SIGTERM)"
std::string incomplete_text(size_t done, size_t asked, const std::string& unit);
// "# incomplete: 300 of 1681 points (interrupted by SIGTERM)\n"
std::string incomplete_line(size_t done, size_t asked, const std::string& unit);

// The line put into a CSV after its other "#" lines, so that its column header stays the
// last line before the rows.
void mark_csv_incomplete(std::string& csv, const std::string& line);

}  // namespace dc::cli
