#pragma once
// The bash completion of diameter_study from its command line, the metric table, the field
// table, the plant deviations and the gains a tuning may change.

#include <CLI/CLI.hpp>

#include <string>

namespace dc::generator {

// A script for bash-completion's folder: subcommands, each one's options, field names
// (with "=") for --set, --x, --y and --margin, gains for --free, metric names for --metric,
// file names where a file goes.
std::string study_bash_completion(const CLI::App& app);

}  // namespace dc::generator
