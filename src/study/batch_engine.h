#pragma once
// Runs many independent computations on worker threads, each created when a run first has a
// task for it and kept for the engine's life. Each worker owns one ProcessState (on the
// heap), so memory is that of one computation per worker whatever the number of tasks, and
// a run of 3 tasks creates at most 3 workers whatever the number asked for. A stop request
// (a stop signal) is seen before every task: the tasks running then finish, no new one starts.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/process_state.h"

namespace dc::study {

class BatchEngine {
public:
    // Task i: fill `scratch` (the worker's own state, holding whatever the previous task left)
    // and compute on it. Called on a worker thread, for each i exactly once unless stopped.
    using Task = std::function<void(size_t i, dc::model::ProcessState& scratch)>;
    // Called on the thread that called run(), about every `progress_interval` and once at the
    // end, with the number of tasks finished so far.
    using Progress = std::function<void(size_t done, size_t count)>;

    // At most `workers` threads (0: one per processor this process may run on).
    explicit BatchEngine(unsigned workers = 0);
    ~BatchEngine();
    BatchEngine(const BatchEngine&) = delete;
    BatchEngine& operator=(const BatchEngine&) = delete;

    // The workers created so far: the most that one run had tasks for, up to the limit.
    unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

    // Runs tasks 0 .. count-1 and returns when all are done or, after `stop` became true,
    // when the running ones are. Returns the number of tasks finished, k: the tasks are
    // handed out in order and every one started is finished, so they are tasks 0 .. k-1.
    // One run at a time.
    size_t run(size_t count, const Task& task, const std::atomic<bool>* stop = nullptr,
               const Progress& progress = {},
               std::chrono::milliseconds progress_interval = std::chrono::milliseconds(200));

private:
    void worker_loop(unsigned worker, unsigned seen);

    unsigned limit_;
    std::vector<std::unique_ptr<dc::model::ProcessState>> scratch_;
    std::vector<std::thread> threads_;

    std::mutex mutex_;
    std::condition_variable wake_;      // workers: a new run or the end
    std::condition_variable finished_;  // caller: a worker left the run
    const Task* task_ = nullptr;
    const std::atomic<bool>* stop_ = nullptr;
    size_t count_ = 0;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> done_{0};
    unsigned generation_ = 0;
    unsigned busy_ = 0;
    bool quit_ = false;
};

// Workers by default: every processor this process may run on (the affinity mask included).
unsigned available_workers();

// The most computations a study hands to the engine at once (a map's chunk of points, a
// search's chunk of settings times plants): their settings and metrics (about 300 bytes
// each) stay a few tens of MB, and what is done is consumed before the next chunk is made.
inline constexpr size_t Chunk_Points = 65536;

// The most workers a study asks for (--jobs): each holds a whole computation's state
// (about 170 KB), so this many stay well within a machine's memory.
inline constexpr unsigned Max_Workers = 1024;

}  // namespace dc::study
