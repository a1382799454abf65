#pragma once
// The parts of diameter_study's command line that its manual page and its completion
// describe, read from the program's own definitions.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace dc::generator {

// Every subcommand, in the order the program defines them.
std::vector<const CLI::App*> study_subcommands(const CLI::App& app);

// The options of `command` that a user types, without --help (every command has it).
std::vector<const CLI::Option*> documented_options(const CLI::App& command);

// "--ini", "--set"; a positional argument's own name ("files").
std::string option_names(const CLI::Option& option);

// Whether the option takes a value (a flag does not).
bool takes_value(const CLI::Option& option);

// What a value of the option is, for the completion.
enum class ValueKind {
    None,       // a flag
    File,       // a file name
    Field,      // FIELD=... of any persisted field
    Deviation,  // FIELD=... of a plant deviation (--margin)
    Gains,      // gains, comma-separated (--free)
    Metric,     // a metric's name
    Other,      // a number, a size: nothing to offer
};
ValueKind value_kind(const CLI::Option& option);

}  // namespace dc::generator
