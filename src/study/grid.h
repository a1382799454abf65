#pragma once
// The points of a map: one or two fields, each over evenly spaced values, every point an
// independent computation from the base state. Point i has the x value i % x.count and the
// y value i / x.count, so rows run along x first.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/parameter_fields.h"

namespace dc::study {

struct Axis {
    dc::model::Field field;
    std::string text;            // as given: "P_Factor=0:200:41"
    std::vector<double> values;  // count values from start to stop, both included
};

// "FIELD=start:stop:count": start and stop in the field's range, count 2 or more; the
// values are spaced evenly and kept to 12 significant digits, so that 0:1:11 gives 0.1
// and not 0.1000000000000000055. Returns the axis or a message that names the form.
std::variant<Axis, std::string> parse_axis(std::string_view text);

struct Grid {
    std::vector<Axis> axes;  // 1 or 2

    size_t point_count() const;
    // The field values of point `index`, x first.
    std::vector<double> point_values(size_t index) const;
    // The index of the point with these values, if every one is an axis value.
    std::optional<size_t> index_of(const std::vector<double>& values) const;
};

// Every N-th point starting at K: --shard K/N, 0 <= K < N.
struct Shard {
    size_t k = 0;
    size_t n = 1;

    bool covers(size_t index) const { return index % n == k; }
    std::vector<size_t> indexes(size_t point_count) const;
};

std::variant<Shard, std::string> parse_shard(std::string_view text);

// The largest grid a map accepts: its CSV rows (about 250 bytes a point) are held until the
// end, for the header's mark of an interruption, so a whole map stays within a few hundred MB.
inline constexpr size_t Max_Grid_Points = 1'000'000;

}  // namespace dc::study
