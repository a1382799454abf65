/*
 * Replaces global operator new and delete; a flag turns counting on, and the default new[]
 * forwards here, so arrays count too.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<int> seen{0};
}  // namespace

void start_counting_allocations()
{
    seen = 0;
    counting = true;
}

int stop_counting_allocations()
{
    counting = false;
    return seen;
}

void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed)) {
        seen.fetch_add(1, std::memory_order_relaxed);
    }
    // malloc(0) may return null, which would be taken for failure and throw, so zero becomes one
    // byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
