#pragma once
// Runs part of a test in a forked child process with a deadline, so that a fault that
// ends the process (a signal) or stops it (a blocking open) fails the test instead of
// ending or stopping the test run. For test programs without other threads at the fork.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <ostream>
#include <thread>

struct ChildEnd {
    bool killed_at_deadline = false;
    bool exited = false;  // returned from the body; exit_code is its result
    int exit_code = -1;
    int signal = 0;  // the signal that ended it, when it did not exit
};

inline std::ostream& operator<<(std::ostream& out, const ChildEnd& end)
{
    if (end.killed_at_deadline) {
        return out << "still running at the deadline";
    }
    if (end.exited) {
        return out << "exited with " << end.exit_code;
    }
    return out << "ended by signal " << end.signal;
}

inline bool exited_with_zero(const ChildEnd& end) { return end.exited && end.exit_code == 0; }

// `body` runs in the child; its result is the child's exit status. A child still running
// at the deadline is killed.
inline ChildEnd run_in_child(const std::function<int()>& body,
                             std::chrono::seconds deadline = std::chrono::seconds(120))
{
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = fork();
    if (pid == 0) {
        int result = 99;
        try {
            result = body();
        } catch (...) {
        }
        _exit(result);
    }
    ChildEnd end;
    if (pid < 0) {
        return end;
    }
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + deadline;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            end.killed_at_deadline = true;
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    end.exited = WIFEXITED(status);
    end.exit_code = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}
