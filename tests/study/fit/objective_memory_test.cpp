// The fit's shared memory of objective values: what was kept is found under the same bits only,
// and it stops growing at its capacity.
#include <gtest/gtest.h>

#include <cmath>

#include "study/fit/objective_memory.h"

using dc::fit::ObjectiveMemory;

namespace {

TEST(ObjectiveMemory, FindsWhatWasKeptUnderTheSameBitsOnly)
{
    ObjectiveMemory memory;
    EXPECT_FALSE(memory.find({0.1, 0, -2.5}).has_value());
    memory.keep({0.1, 0, -2.5}, 7.25);
    memory.keep({0.2, 0, -2.5}, INFINITY);
    ASSERT_TRUE(memory.find({0.1, 0, -2.5}).has_value());
    EXPECT_EQ(*memory.find({0.1, 0, -2.5}), 7.25);
    EXPECT_EQ(*memory.find({0.2, 0, -2.5}), INFINITY);
    // -0.0 would be another double in the box than 0.0: never taken for it.
    EXPECT_FALSE(memory.find({0.1, -0.0, -2.5}).has_value());
    EXPECT_FALSE(memory.find({-2.5, 0, 0.1}).has_value());
    // A value already kept stays as it was.
    memory.keep({0.1, 0, -2.5}, 1);
    EXPECT_EQ(*memory.find({0.1, 0, -2.5}), 7.25);
}

TEST(ObjectiveMemory, KeepsNoMoreThanItsCapacity)
{
    ObjectiveMemory memory;
    const size_t offered = ObjectiveMemory::Capacity + ObjectiveMemory::Capacity / 4;
    for (size_t i = 0; i < offered; ++i) {
        memory.keep({static_cast<double>(i), 1, 2}, static_cast<double>(i));
    }
    size_t found = 0;
    for (size_t i = 0; i < offered; ++i) {
        const auto value = memory.find({static_cast<double>(i), 1, 2});
        if (value.has_value()) {
            EXPECT_EQ(*value, static_cast<double>(i));
            ++found;
        }
    }
    EXPECT_LE(found, ObjectiveMemory::Capacity);
    EXPECT_GE(found, ObjectiveMemory::Capacity / 2);
}

}  // namespace
