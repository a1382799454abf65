#include "model/fast_sweep_pool.h"

#include <sched.h>

#include <algorithm>

namespace {
constexpr uint32_t Count_Bits = 8;
constexpr uint32_t Count_Mask = (1u << Count_Bits) - 1;
constexpr unsigned Max_Helpers = Count_Mask;
}  // namespace

FastSweepPool::FastSweepPool(unsigned helper_count)
{
    helper_count = std::min(helper_count, Max_Helpers);
    threads_.reserve(helper_count);
    for (unsigned i = 0; i < helper_count; ++i) {
        threads_.emplace_back([this, i] { helper_loop(i); });
    }
}

FastSweepPool::~FastSweepPool()
{
    stopping_.store(true, std::memory_order_release);
    run_word_.fetch_add(1u << Count_Bits, std::memory_order_release);
    run_word_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void FastSweepPool::start(unsigned helpers, void (*work)(void*), void* context)
{
    helpers = std::min(helpers, helper_count());
    work_ = work;
    context_ = context;
    pending_.store(helpers, std::memory_order_relaxed);
    const uint32_t run = (run_word_.load(std::memory_order_relaxed) >> Count_Bits) + 1;
    run_word_.store((run << Count_Bits) | helpers, std::memory_order_release);
    if (helpers > 0) {
        run_word_.notify_all();
    }
}

void FastSweepPool::wait()
{
    for (uint32_t left = pending_.load(std::memory_order_acquire); left != 0;
         left = pending_.load(std::memory_order_acquire)) {
        pending_.wait(left, std::memory_order_acquire);
    }
}

void FastSweepPool::helper_loop(unsigned index)
{
    uint32_t seen = 0;
    for (;;) {
        run_word_.wait(seen, std::memory_order_acquire);
        seen = run_word_.load(std::memory_order_acquire);
        if (stopping_.load(std::memory_order_acquire)) {
            return;
        }
        if (index < (seen & Count_Mask)) {
            work_(context_);
            if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                pending_.notify_one();
            }
        }
    }
}

unsigned available_processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return static_cast<unsigned>(count);
        }
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

FastSweepPool& fast_sweep_pool()
{
    static FastSweepPool pool(available_processors() - 1);
    return pool;
}
