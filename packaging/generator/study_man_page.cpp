/*
 * Fills a roff template line by line: a line that is exactly a marker is replaced by a generated
 * section, and other lines pass through as roff. The sections are built from the CLI11 definitions
 * and the field and metric tables. Text from those sources goes through roff_text before it is
 * joined to a request, while the requests themselves are written directly, since escaping them
 * would make them print. Each piece ends with a newline, because a roff request has to start its
 * line.
 */
#include "study_man_page.h"

#include <stdexcept>

#include "model/parameter_fields.h"
#include "roff.h"
#include "study/cli/metrics_text.h"
#include "study/field_values.h"
#include "study/metrics.h"
#include "study_command_line.h"

namespace dc::generator {

using dc::cli::metrics_help;

using dc::study::describe_range;
using dc::study::metric_table;
using dc::study::MetricInfo;

using dc::model::FieldInfo;
using dc::model::persisted_fields;

namespace {

bool starts_with(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of a shorter text, which then simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// An option's help: its first line as the paragraph, each "  e.g. ..." line on a line of its
// own.
std::string option_help(const CLI::Option& option)
{
    std::string out;
    bool first = true;
    for (const std::string& line : text_lines(option.get_description())) {
        // The break goes between lines only; without it roff would fill them into one paragraph.
        if (!first) {
            out += ".br\n";
        }
        out += roff_text(trimmed_text(line)) + "\n";
        first = false;
    }
    if (option.get_required()) {
        out += ".br\nRequired.\n";
    }
    return out;
}

// After .TP the next line is the tag and what follows is its indented text, so exactly one line
// must come before the help.
std::string option_entry(const CLI::Option& option)
{
    std::string out = ".TP\n";
    const std::string type = option.get_type_name();
    if (!option.nonpositional()) {
        // The \& after the dots keeps roff from treating them as the end of a sentence and
        // widening the space.
        out += ".I " + roff_text(type.empty() ? option.get_name() : type) + " ...\\&\n";
    } else if (takes_value(option) && !type.empty()) {
        // .BI alternates bold and italic and joins its arguments without a gap, so the blank
        // inside the quotes is what separates the option from its value.
        out += ".BI \"" + roff_text(option_names(option)) + " \" " + roff_text(type) + "\n";
    } else {
        out += ".B " + roff_text(option_names(option)) + "\n";
    }
    return out + option_help(option);
}

// A footer as paragraphs: lines indented by two blanks (the examples) as typed, in a block
// of their own; the metrics' list that some footers repeat is left to the METRICS section.
std::string footer_text(std::string footer)
{
    const std::string metrics = metrics_help();
    // Done before the split into lines, because the list is matched as one piece of text.
    if (const size_t at = footer.find(metrics); at != std::string::npos) {
        footer.erase(at, metrics.size());
    }
    std::string out;
    bool in_block = false;
    bool in_paragraph = false;
    for (const std::string& line : text_lines(footer)) {
        const bool indented = starts_with(line, "  ");
        if (line.empty()) {
            in_paragraph = false;
        }
        // An empty line does not count as indented, so it closes an open block, and examples
        // separated by one get a block each. The .nf keeps the lines of a block from being filled.
        if (indented && !in_block) {
            out += ".PP\n.RS\n.nf\n";
            in_block = true;
        } else if (!indented && in_block) {
            out += ".fi\n.RE\n";
            in_block = false;
            in_paragraph = false;
        }
        if (line.empty()) {
            continue;
        }
        // Only the first line of a paragraph gets .PP; those after it are filled into the same
        // paragraph until an empty line or a block resets the flag.
        if (!indented && !in_paragraph) {
            out += ".PP\n";
            in_paragraph = true;
        }
        out += roff_text(indented ? line.substr(2) : line) + "\n";
    }
    // A footer that ends with an example has no later line to close its block.
    if (in_block) {
        out += ".fi\n.RE\n";
    }
    return out;
}

std::string usage_line(const CLI::App& command)
{
    std::string out = ".PP\n.B diameter_study " + roff_text(command.get_name()) + "\n";
    for (const CLI::Option* option : documented_options(command)) {
        if (!option->nonpositional()) {
            out += ".I " + roff_text(option->get_type_name()) + " ...\\&\n";
        }
    }
    // .RI joins its arguments, so this prints as [OPTIONS] with only the word in italics.
    return out + ".RI [ OPTIONS ]\n";
}

std::string commands_section(const CLI::App& app)
{
    std::string out;
    for (const CLI::App* command : study_subcommands(app)) {
        out += ".SS " + roff_text(command->get_name()) + "\n";
        out += usage_line(*command);
        out += ".PP\n" + roff_text(command->get_description()) + ".\n";
        for (const CLI::Option* option : documented_options(*command)) {
            out += option_entry(*option);
        }
        out += footer_text(command->get_footer());
    }
    return out;
}

std::string options_section(const CLI::App& app)
{
    std::string out;
    const CLI::Option* help = app.get_help_ptr();
    // Unlike the subcommands' lists, this one keeps --help, which is recognised by its address to
    // add the extra sentence.
    for (const CLI::Option* option : app.get_options()) {
        out += option_entry(*option);
        if (option == help) {
            out += ".br\nAfter a subcommand: that subcommand's options and examples.\n";
        }
    }
    return out;
}

std::string fields_section()
{
    std::string out;
    for (const FieldInfo& info : persisted_fields()) {
        out += ".TP\n.B " + roff_text(info.name) + "\n";
        // The range names the unit.
        out += roff_text(describe_range(info.field)) + "\n";
    }
    return out;
}

std::string metrics_section()
{
    std::string out;
    for (const MetricInfo& info : metric_table()) {
        // The quotes keep the blank before the bracket, which .BR would otherwise drop between
        // name and unit.
        out += ".TP\n.BR " + roff_text(info.name) + " \" [" + roff_text(info.unit) + "]\"\n";
        out += roff_text(info.meaning) + "\n";
    }
    return out;
}

// The examples of the program's --help: its lines that start with the program's name.
std::string examples_section(const CLI::App& app)
{
    std::string out = ".nf\n";
    bool continued = false;
    for (const std::string& line : text_lines(app.get_footer())) {
        const std::string_view text = trimmed_text(line);
        // A line ending in a backslash carries the example on to the next line, which is taken
        // whatever it starts with and indented by four blanks. The test uses the text before
        // escaping, where the backslash is still the last character.
        if (starts_with(text, "diameter_study ") || continued) {
            out += (continued ? "    " : "") + roff_text(text) + "\n";
            continued = !text.empty() && text.back() == '\\';
        }
    }
    return out + ".fi\n";
}

}  // namespace

std::string study_man_page(const CLI::App& app, std::string_view page_template, std::string_view version)
{
    std::string out;
    // A copy of each line, since the version is replaced inside it.
    for (std::string line : text_lines(page_template)) {
        if (line == "@OPTIONS@") {
            out += options_section(app);
        } else if (line == "@COMMANDS@") {
            out += commands_section(app);
        } else if (line == "@FIELDS@") {
            out += fields_section();
        } else if (line == "@METRICS@") {
            out += metrics_section();
        } else if (line == "@EXAMPLES@") {
            out += examples_section(app);
        } else {
            for (size_t at; (at = line.find("@VERSION@")) != std::string::npos;) {
                // 9 is the length of "@VERSION@"; the loop runs again for further occurrences on
                // the same line.
                line.replace(at, 9, version);
            }
            // Only a line whose first character after blanks is "@" counts as a marker, so an "@"
            // within a sentence passes. An indented "  @OPTIONS@" matches none of the exact
            // comparisons above and is rejected here.
            if (line.find('@') != std::string::npos && starts_with(trimmed_text(line), "@")) {
                throw std::runtime_error("unknown marker in the manual page's template: " + line);
            }
            out += line + "\n";
        }
    }
    return out;
}

}  // namespace dc::generator
