/*
 * Keeps computed objective values in separately locked shards: the deviations' bit patterns form
 * the key, the key's hash picks the shard, and a lookup or a store then holds that shard's lock
 * alone.
 */
#include "study/fit/objective_memory.h"

#include <bit>

namespace dc::fit {

size_t ObjectiveMemory::KeyHash::operator()(const Key& key) const
{
    // The deviations are tenths on a small grid: mix the bits so that the shards fill evenly.
    uint64_t h = 0x9e3779b97f4a7c15u;
    for (const uint64_t k : key) {
        h ^= k + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdu;
        h ^= h >> 33;
    }
    return static_cast<size_t>(h);
}

ObjectiveMemory::Key ObjectiveMemory::key_of(const Deviations& deviations)
{
    return {std::bit_cast<uint64_t>(deviations[0]), std::bit_cast<uint64_t>(deviations[1]),
            std::bit_cast<uint64_t>(deviations[2])};
}

std::optional<double> ObjectiveMemory::find(const Deviations& deviations) const
{
    const Key key = key_of(deviations);
    const Shard& shard = shard_of(key);
    const std::lock_guard lock(shard.mutex);
    const auto found = shard.values.find(key);
    if (found == shard.values.end()) {
        return std::nullopt;
    }
    return found->second;
}

void ObjectiveMemory::keep(const Deviations& deviations, double value)
{
    const Key key = key_of(deviations);
    Shard& shard = shard_of(key);
    const std::lock_guard lock(shard.mutex);
    // A shard stops at 1048576 / 64 = 16384 values, so its own lock suffices for the check. A key
    // already present keeps its first value, since emplace does not overwrite.
    if (shard.values.size() < Capacity / Shards) {
        shard.values.emplace(key, value);
    }
}

}  // namespace dc::fit
