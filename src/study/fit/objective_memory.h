#pragma once
// The objective's values that a fit has computed, shared by all its tasks. The objective is a
// function of the deviations alone, so a value found here is the one the task would compute:
// sharing saves work (neighbouring profile points search much of the same valley) and changes
// no result. Each task still counts the points it asked for in its own budget.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "study/fit/fit_objective.h"

namespace dc::fit {

class ObjectiveMemory {
public:
    // Beyond this many values (some 64 MB) nothing more is kept: a fit on a large budget
    // computes the rest again rather than take the machine's memory.
    static constexpr size_t Capacity = size_t{1} << 20;

    std::optional<double> find(const Deviations& deviations) const;
    void keep(const Deviations& deviations, double value);

private:
    using Key = std::array<uint64_t, 3>;  // the deviations' bits: -0.0 and 0.0 stay apart
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<Key, double, KeyHash> values;
    };
    static constexpr size_t Shards = 64;

    static Key key_of(const Deviations& deviations);
    const Shard& shard_of(const Key& key) const { return shards_[KeyHash{}(key) % Shards]; }
    Shard& shard_of(const Key& key) { return shards_[KeyHash{}(key) % Shards]; }

    std::array<Shard, Shards> shards_;
};

}  // namespace dc::fit
