/*
 * Answers questions about the CLI11 definitions of the command line, without parsing any
 * arguments. The lists of subcommands and options are the starting point; the other functions then
 * describe one option taken from them. The returned pointers belong to the app, which has to
 * outlive them.
 */
#include "study_command_line.h"

namespace dc::generator {

std::vector<const CLI::App*> study_subcommands(const CLI::App& app)
{
    // The filter accepts everything on purpose: without one, CLI11 returns only the subcommands
    // that were parsed.
    return app.get_subcommands([](const CLI::App*) { return true; });
}

std::vector<const CLI::Option*> documented_options(const CLI::App& command)
{
    const CLI::Option* help = command.get_help_ptr();
    return command.get_options([help](const CLI::Option* option) { return option != help; });
}

std::string option_names(const CLI::Option& option)
{
    if (!option.nonpositional()) {
        return option.get_name();
    }
    std::string names;
    // Short names come first, as in "-o, --output"; CLI11 stores them without their dashes.
    for (const std::string& name : option.get_snames()) {
        names += (names.empty() ? "-" : ", -") + name;
    }
    for (const std::string& name : option.get_lnames()) {
        names += (names.empty() ? "--" : ", --") + name;
    }
    return names;
}

bool takes_value(const CLI::Option& option) { return option.get_expected_max() > 0; }

ValueKind value_kind(const CLI::Option& option)
{
    if (!takes_value(option)) {
        return ValueKind::None;
    }
    const std::string type = option.get_type_name();
    // The named options are tested before the type, since a --margin whose type begins with
    // "FIELD=" would otherwise count as Field.
    if (option.check_name("--margin")) {
        return ValueKind::Deviation;
    }
    if (option.check_name("--free")) {
        return ValueKind::Gains;
    }
    if (option.check_name("--metric")) {
        return ValueKind::Metric;
    }
    if (type == "FILE") {
        return ValueKind::File;
    }
    if (type.rfind("FIELD=", 0) == 0) {
        return ValueKind::Field;
    }
    return ValueKind::Other;
}

}  // namespace dc::generator
