#pragma once
// Metrics for people (an aligned table) and for programs (JSON).

#include <string>
#include <vector>

#include "study/metrics.h"

namespace dc::cli {

struct LabelledMetrics {
    std::string label;  // the settings file it came from
    dc::study::Metrics metrics;
};

// A value for people: seven significant digits (whole numbers for `integral`), nan and inf as such.
std::string readable_value(double value, bool integral);

// Rows of cells as aligned columns, two blanks apart, each line without trailing blanks.
std::string aligned_rows(const std::vector<std::vector<std::string>>& rows);

// Equal, or both NaN: the same result.
bool same_value(double a, double b);

// One row per metric: name, one value column per entry, unit. With two or more entries a
// row whose values differ is marked with "*" in front.
std::string metrics_table(const std::vector<LabelledMetrics>& columns);

// {"file": ..., "metrics": {"stable_begin": 12, ...}} per entry; nan and inf as null. One
// entry gives one object, several an array.
std::string metrics_json(const std::vector<LabelledMetrics>& entries);

// The metrics with their units and meanings, for --help.
std::string metrics_help();

}  // namespace dc::cli
