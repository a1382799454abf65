/*
 * Runs one work function on parked threads beside the caller's own share. start publishes the work
 * and wakes two helpers, wake-ups then fan out from helper to helper, and wait blocks until the
 * count of unfinished helpers is zero. Each start needs its wait before the next start or
 * destruction.
 */
#include "model/fast_sweep_pool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#if defined(__linux__)
#include <sched.h>

namespace dc::model {
#endif

namespace {

[[noreturn]] void misuse(const char* what)
{
    std::fprintf(stderr, "FastSweepPool: %s\n", what);
    std::abort();
}

}  // namespace

FastSweepPool::FastSweepPool(unsigned helper_count) : slots_(new WakeSlot[helper_count])
{
    threads_.reserve(helper_count);
    for (unsigned i = 0; i < helper_count; ++i) {
        threads_.emplace_back([this, i] { helper_loop(i); });
    }
}

FastSweepPool::~FastSweepPool()
{
    if (running_.load(std::memory_order_acquire)) {
        misuse("destroyed while a run is under way");
    }
    stopping_.store(true, std::memory_order_release);
    for (unsigned i = 0; i < helper_count(); ++i) {
        // Changing the word from the value its helper last saw ends the sleep, and stopping_ is
        // already set.
        slots_[i].run.fetch_add(1, std::memory_order_release);
        slots_[i].run.notify_one();
    }
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void FastSweepPool::start(unsigned helpers, void (*work)(void*), void* context)
{
    if (running_.exchange(true, std::memory_order_acq_rel)) {
        misuse("start while a run is under way (re-entry, or a second thread on one pool)");
    }
    // The release store in wake_next publishes these fields to the helpers, so all are set before
    // the first wake.
    active_ = std::min(helpers, helper_count());
    work_ = work;
    context_ = context;
    ++run_;
    pending_.store(active_, std::memory_order_relaxed);
    next_to_wake_.store(0, std::memory_order_relaxed);
    wake_next();
    wake_next();
}

void FastSweepPool::wake_next()
{
    // The counter may pass active_: with three helpers, start wakes 0 and 1, one of them draws 2,
    // and later draws wake no one.
    const unsigned index = next_to_wake_.fetch_add(1, std::memory_order_relaxed);
    if (index < active_) {
        slots_[index].run.store(run_, std::memory_order_release);
        slots_[index].run.notify_one();
    }
}

void FastSweepPool::wait()
{
    if (!running_.load(std::memory_order_relaxed)) {
        misuse("wait without a run");
    }
    wait_until(pending_, [](uint32_t left) { return left == 0; });
    running_.store(false, std::memory_order_release);
}

void FastSweepPool::helper_loop(unsigned index)
{
    uint32_t seen = 0;
    for (;;) {
        slots_[index].run.wait(seen, std::memory_order_acquire);
        seen = slots_[index].run.load(std::memory_order_acquire);
        if (stopping_.load(std::memory_order_acquire)) {
            return;
        }
        // Waking precedes the decrement below, so no helper still draws from the counter when wait
        // returns and a new start resets it.
        wake_next();
        wake_next();
        work_(context_);
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            pending_.notify_all();
        }
    }
}

unsigned available_processors()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return static_cast<unsigned>(count);
        }
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

FastSweepPool& fast_sweep_pool()
{
    // The count is at least 1, so a single processor gives zero helpers, not a wrapped number.
    thread_local FastSweepPool pool(available_processors() - 1);
    return pool;
}

}  // namespace dc::model
