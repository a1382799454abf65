#pragma once
// The manual page of diameter_study from its command line, the metric table and the field
// table, so that the page cannot drift from the program.

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

namespace dc::generator {

// `page_template` (roff) with its marker lines replaced: @OPTIONS@ (the program's own
// options), @COMMANDS@ (a section per subcommand with its options and examples), @FIELDS@,
// @METRICS@, @EXAMPLES@ (those of the program's --help); and @VERSION@ anywhere by
// `version`. Throws std::runtime_error for a marker it does not know.
std::string study_man_page(const CLI::App& app, std::string_view page_template, std::string_view version);

}  // namespace dc::generator
