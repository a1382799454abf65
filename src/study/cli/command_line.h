#pragma once
// The command line of diameter_study as one tree of subcommands and options, for the
// program itself and for what is generated from it (a manual page, shell completion).
// Include CLI11 beside this header to walk the tree.

#include <memory>

#include "study/cli/commands.h"

namespace CLI {
class App;
}

namespace dc::cli {

// Every subcommand with its options, their defaults, placeholders, checks and help, parsing
// into `options`; each subcommand's callback runs it and leaves its exit status there.
std::unique_ptr<CLI::App> make_study_command_line(StudyOptions& options);

}  // namespace dc::cli
