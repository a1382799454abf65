/*
 * Spreads numbered tasks over threads that outlive a run. run() publishes the task, stop flag and
 * count under mutex_, raises generation_ and wakes the workers. The workers draw indices from one
 * shared counter, and run() returns once busy_ has fallen to zero.
 */
#include "study/batch_engine.h"

#include <algorithm>

#include "model/fast_sweep_pool.h"

namespace dc::study {

using dc::model::available_processors;
using dc::model::ProcessState;

BatchEngine::BatchEngine(unsigned workers) : limit_(workers == 0 ? available_workers() : workers) {}

BatchEngine::~BatchEngine()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

size_t BatchEngine::run(size_t count, const Task& task, const std::atomic<bool>* stop,
                        const Progress& progress, std::chrono::milliseconds progress_interval)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Workers for the tasks there are, no more: a new one waits for the run about to start.
    const size_t wanted = std::min<size_t>(limit_, count);
    while (threads_.size() < wanted) {
        const auto w = static_cast<unsigned>(threads_.size());
        scratch_.push_back(std::make_unique<ProcessState>());
        // seen is copied before generation_ is raised below. With generation_ at 4 the new thread
        // gets 4 and the run becomes 5, so it joins even if it first takes the lock after the
        // wake-up.
        threads_.emplace_back([this, w, seen = generation_] { worker_loop(w, seen); });
    }
    task_ = &task;
    stop_ = stop;
    count_ = count;
    next_.store(0);
    done_.store(0);
    // Counts all threads, not just wanted: after a run of 8 tasks, a run of 3 still wakes 8
    // workers, and each lowers busy_ once.
    busy_ = workers();
    ++generation_;
    wake_.notify_all();
    while (!finished_.wait_for(lock, progress_interval, [this] { return busy_ == 0; })) {
        if (progress) {
            lock.unlock();
            progress(done_.load(), count);
            lock.lock();
        }
    }
    task_ = nullptr;
    const size_t done = done_.load();
    lock.unlock();
    if (progress) {
        progress(done, count);
    }
    return done;
}

void BatchEngine::worker_loop(unsigned worker, unsigned seen)
{
    ProcessState* scratch = nullptr;
    for (;;) {
        const Task* task = nullptr;
        const std::atomic<bool>* stop = nullptr;
        size_t count = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
            if (quit_) {
                return;
            }
            seen = generation_;
            scratch = scratch_[worker].get();  // scratch_ grows under the lock
            task = task_;
            stop = stop_;
            count = count_;
        }
        for (;;) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                break;
            }
            // The stop flag is tested before an index is drawn, so a drawn index below count is
            // always run and the finished tasks have no gaps.
            const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) {
                break;
            }
            (*task)(i, *scratch);
            done_.fetch_add(1, std::memory_order_relaxed);
        }
        {
            // Lowering busy_ under mutex_ keeps the change from slipping between run()'s check and
            // its wait, and makes the results visible to the caller.
            const std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        finished_.notify_all();
    }
}

unsigned available_workers() { return available_processors(); }

}  // namespace dc::study
