#pragma once
// Helper threads for the sweep. Each thread that asks for a multi-threaded computation gets a
// pool of its own, started on its first such computation and kept for the thread's life, so two
// computations on different threads never share a helper, a buffer or a lock. The thread that
// asks for work runs its own share and waits for the helpers; nothing is allocated per run.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace dc::model {

class FastSweepPool {
public:
    explicit FastSweepPool(unsigned helper_count);
    ~FastSweepPool();
    FastSweepPool(const FastSweepPool&) = delete;
    FastSweepPool& operator=(const FastSweepPool&) = delete;

    unsigned helper_count() const { return static_cast<unsigned>(threads_.size()); }

    // Starts work(context) on the first `helpers` helper threads and returns at once; the
    // caller then does its own share and calls wait(). One run at a time: a start while a run
    // is under way (a re-entry, or a second thread on this pool) aborts the program.
    void start(unsigned helpers, void (*work)(void*), void* context);
    // Returns when every helper of the run has finished its work.
    void wait();

private:
    // Each helper sleeps on its own word. Waking a thread costs the waker a system call, so
    // the caller wakes two helpers and every woken helper wakes the next two not yet woken
    // (taken from a counter, so that a helper that is slow to run holds up no one else).
    struct alignas(64) WakeSlot {
        std::atomic<uint32_t> run{0};
    };

    void wake_next();
    void helper_loop(unsigned index);

    std::atomic<bool> running_{false};
    uint32_t run_ = 0;
    unsigned active_ = 0;
    std::atomic<unsigned> next_to_wake_{0};
    void (*work_)(void*) = nullptr;
    void* context_ = nullptr;
    std::atomic<uint32_t> pending_{0};
    std::atomic<bool> stopping_{false};
    std::unique_ptr<WakeSlot[]> slots_;
    std::vector<std::thread> threads_;
};

// A short pause in a spin loop, where the processor has one.
inline void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until done(word) holds. The waits of a computation are short, so it first spins a
// little; then it sleeps on the word, so that a thread whose partner was descheduled on a
// busy machine gives its processor away. Whoever changes the word calls notify_all on it.
template <class T, class Done>
void wait_until(const std::atomic<T>& word, Done done)
{
    constexpr int Spins = 4000;
    for (int i = 0; i < Spins; ++i) {
        if (done(word.load(std::memory_order_acquire))) {
            return;
        }
        cpu_relax();
    }
    for (T seen = word.load(std::memory_order_acquire); !done(seen);
         seen = word.load(std::memory_order_acquire)) {
        word.wait(seen, std::memory_order_acquire);
    }
}

// Processors this process may run on: the affinity mask (so taskset limits it), else the
// hardware concurrency; at least 1.
unsigned available_processors();

// The calling thread's pool, with one helper per available processor beyond the caller's own;
// created on the thread's first call.
FastSweepPool& fast_sweep_pool();

}  // namespace dc::model
