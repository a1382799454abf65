#pragma once
// Helper threads for the sweep, started once for the life of the process. The thread that
// asks for work runs its own share and waits for the helpers; nothing is allocated per run.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class FastSweepPool {
public:
    explicit FastSweepPool(unsigned helper_count);
    ~FastSweepPool();
    FastSweepPool(const FastSweepPool&) = delete;
    FastSweepPool& operator=(const FastSweepPool&) = delete;

    unsigned helper_count() const { return static_cast<unsigned>(threads_.size()); }

    // Starts work(context) on the first `helpers` helper threads and returns at once; the
    // caller then does its own share and calls wait(). One run at a time.
    void start(unsigned helpers, void (*work)(void*), void* context);
    // Returns when every helper of the run has finished its work.
    void wait();

private:
    // Each helper sleeps on its own word. Waking a thread costs the waker a system call, so
    // the caller wakes two helpers and every woken helper wakes two more.
    struct alignas(64) WakeSlot {
        std::atomic<uint32_t> run{0};
    };

    void wake(unsigned index);
    void helper_loop(unsigned index);

    uint32_t run_ = 0;
    unsigned active_ = 0;
    void (*work_)(void*) = nullptr;
    void* context_ = nullptr;
    std::atomic<uint32_t> pending_{0};
    std::atomic<bool> stopping_{false};
    std::unique_ptr<WakeSlot[]> slots_;
    std::vector<std::thread> threads_;
};

// Processors this process may run on: the affinity mask (so taskset limits it), else the
// hardware concurrency; at least 1.
unsigned available_processors();

// The process-wide pool, with one helper per available processor beyond the caller's own;
// created on first use.
FastSweepPool& fast_sweep_pool();
