/*
 * Turns the first stop signal into a flag for the study to poll, and remembers which signal it
 * was. The exit status and the messages are derived from that number, so they agree with each
 * other. Call install_interrupt_flag before the work starts; the other functions make sense once
 * the flag is set.
 */
#include "study/cli/interrupt.h"

#include <csignal>

namespace dc::cli {

namespace {
constexpr int Stop_Signals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> interrupted{false};
std::atomic<int> stopped_by{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set from a signal handler");

extern "C" void on_stop_signal(int signal)
{
    // The first signal only asks; any further one takes the default action and ends the program.
    for (const int s : Stop_Signals) {
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        sigaction(s, &default_action, nullptr);  // async-signal-safe
    }
    int none = 0;
    // Succeeds only while the number is still 0, so the first signal is kept. It is stored before
    // the flag, so whoever sees the flag set also finds the number.
    stopped_by.compare_exchange_strong(none, signal);
    interrupted.store(true);
}
}  // namespace

const std::atomic<bool>& install_interrupt_flag()
{
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (const int s : Stop_Signals) {
        sigaddset(&action.sa_mask, s);  // one handler at a time
    }
    // A second loop, because sigaction copies the mask: it must hold all three signals before the
    // first handler is installed.
    for (const int s : Stop_Signals) {
        sigaction(s, &action, nullptr);
    }
    return interrupted;
}

int interrupted_exit_status()
{
    const int signal = stopped_by.load();
    // SIGHUP, number 1, gives 129. With no signal recorded the result is that of SIGINT.
    return 128 + (signal == 0 ? SIGINT : signal);
}

std::string interrupting_signal_name()
{
    switch (stopped_by.load()) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "Ctrl-C";
    }
}

std::string incomplete_text(size_t done, size_t asked, const std::string& unit)
{
    return std::to_string(done) + " of " + std::to_string(asked) + " " + unit + " (interrupted by " +
           interrupting_signal_name() + ")";
}

std::string incomplete_line(size_t done, size_t asked, const std::string& unit)
{
    return "# incomplete: " + incomplete_text(done, asked, unit) + "\n";
}

void mark_csv_incomplete(std::string& csv, const std::string& line)
{
    // Before the last line that the header has (the column header), after the "#" lines.
    size_t at = 0;
    // Moves past one "#" line at a time: in "# a\nx,y\n1,2\n" the text goes in at offset 4. If
    // there are only "#" lines it is appended at the end.
    for (size_t start = 0; start < csv.size();) {
        const size_t end = csv.find('\n', start);
        if (end == std::string::npos || csv.compare(start, 1, "#") != 0) {
            at = start;
            break;
        }
        start = end + 1;
        at = start;
    }
    csv.insert(at, line);
}

}  // namespace dc::cli
