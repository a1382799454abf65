/*
 * Checks how find_stable_range turns the -1 marks in data_Point_Control_Error into Begin_Mark and
 * End_Mark. The array is split between 2048 and 2049, and in each half the mark nearest the middle
 * decides: Begin_Mark is the index after it, End_Mark the index before it. A half without marks
 * gives 0 or 4095.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <limits>
#include <string>
#include <vector>

#include "model/stable_range.h"

using dc::model::Array_Size;
using dc::model::find_stable_range;
using dc::model::ProcessState;

namespace {

struct RangeCase {
    const char* name;
    std::vector<int> negative;  // set indexes marked as saturated
    int begin;
    int end;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class StableRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(StableRange, ScansBothHalves)
{
    const RangeCase& c = GetParam();
    auto ps = std::make_unique<ProcessState>();
    for (int k = 0; k < Array_Size; ++k) {
        // Stands for a normal amplitude; only negative values count as saturated.
        ps->data_Point_Control_Error[k] = 0.01;
    }
    for (int k : c.negative) {
        ps->data_Point_Control_Error[k] = -1;
    }
    find_stable_range(*ps);
    EXPECT_EQ(ps->Begin_Mark, c.begin);
    EXPECT_EQ(ps->End_Mark, c.end);
}

// In nearest_to_middle, 100 and 3000 decide, giving 101 to 2999, and 5 and 3500 have no effect. In
// middle_both the range is empty, with begin one above end.
INSTANTIATE_TEST_SUITE_P(Cases, StableRange,
                         ::testing::Values(RangeCase{"none", {}, 0, 4095},
                                           RangeCase{"only4095", {4095}, 0, 4094},
                                           RangeCase{"only1", {1}, 2, 4095},
                                           RangeCase{"middle_both", {2048, 2049}, 2049, 2048},
                                           RangeCase{"element0_ignored", {0}, 0, 4095},
                                           RangeCase{"nearest_to_middle", {5, 100, 3000, 3500}, 101, 2999},
                                           RangeCase{"edges_of_halves", {2048, 4000}, 2049, 3999},
                                           RangeCase{"first_of_upper", {2049}, 0, 2048}),
                         [](const auto& info) { return std::string(info.param.name); });

// NaN is not less than 0, so the scan passes over it down to the mark at 10. A test written as
// "not >= 0" would stop at 2048 and give 2049 instead of 11.
TEST(StableRange, NotANumberCountsAsNotSaturated)
{
    auto ps = std::make_unique<ProcessState>();
    for (int k = 1; k < Array_Size; ++k) {
        ps->data_Point_Control_Error[k] = std::numeric_limits<double>::quiet_NaN();
    }
    ps->data_Point_Control_Error[10] = -1;
    find_stable_range(*ps);
    EXPECT_EQ(ps->Begin_Mark, 11);
    EXPECT_EQ(ps->End_Mark, 4095);
}

}  // namespace
