#pragma once
// Helper threads for the sweep, started once for the life of the process. The thread that
// asks for work runs its own share and waits for the helpers; nothing is allocated per run.

#include <atomic>
#include <cstdint>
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
    void helper_loop(unsigned index);

    // One word so that a helper always reads a run number and its helper count together:
    // run number in the high 24 bits, helper count in the low 8.
    std::atomic<uint32_t> run_word_{0};
    std::atomic<uint32_t> pending_{0};
    std::atomic<bool> stopping_{false};
    void (*work_)(void*) = nullptr;
    void* context_ = nullptr;
    std::vector<std::thread> threads_;
};

// Processors this process may run on: the affinity mask (so taskset limits it), else the
// hardware concurrency; at least 1.
unsigned available_processors();

// The process-wide pool, with one helper per available processor beyond the caller's own;
// created on first use.
FastSweepPool& fast_sweep_pool();
