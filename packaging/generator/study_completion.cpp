/*
 * Builds a bash script as one string, in which the program's names are fixed text and the choice
 * among them is made by the shell at completion time. The name lists become local shell variables,
 * and each subcommand becomes one arm of a case that sets its options and handles the value after
 * an option. The actions chosen by value_action refer to those variables and to the two helper
 * functions by name, so the names in the C++ strings and in the script text must change together.
 */
#include "study_completion.h"

#include "model/parameter_fields.h"
#include "study/metrics.h"
#include "study/tune/robust_design.h"
#include "study/tune/tune_search.h"
#include "study_command_line.h"

namespace dc::generator {

using dc::tune::Plant_Deviation_Fields;
using dc::tune::TuneOptions;

using dc::study::metric_table;
using dc::study::MetricInfo;

using dc::model::Field;
using dc::model::field_info;
using dc::model::FieldInfo;
using dc::model::persisted_fields;

namespace {

// Blanks separate the words because compgen -W splits its list on them; a name containing a blank
// would become two suggestions.
std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& word : words) {
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

std::string field_names()
{
    std::vector<std::string> names;
    for (const FieldInfo& info : persisted_fields()) {
        names.emplace_back(info.name);
    }
    return joined(names);
}

std::string deviation_names()
{
    std::vector<std::string> names;
    for (Field field : Plant_Deviation_Fields) {
        names.emplace_back(field_info(field).name);
    }
    return joined(names);
}

std::string gain_names()
{
    std::vector<std::string> names;
    // The loop's reference to the member keeps the whole temporary TuneOptions alive until the
    // loop ends.
    for (Field field : TuneOptions{}.free) {
        names.emplace_back(field_info(field).name);
    }
    return joined(names);
}

std::string metric_names()
{
    std::vector<std::string> names;
    for (const MetricInfo& info : metric_table()) {
        names.emplace_back(info.name);
    }
    return joined(names);
}

// The shell's action for a value of `kind`, the word being completed in $cur.
std::string value_action(ValueKind kind)
{
    // The escaped quotes and dollar signs reach the script unchanged, so $fields and its like are
    // expanded when the user completes a word, not here.
    switch (kind) {
    case ValueKind::File:
        return "_filedir";
    case ValueKind::Field:
        return "_diameter_study_assignments \"$fields\"";
    case ValueKind::Deviation:
        return "_diameter_study_assignments \"$deviations\"";
    case ValueKind::Gains:
        return "_diameter_study_list \"$gains\"";
    case ValueKind::Metric:
        return "COMPREPLY=($(compgen -W \"$metrics\" -- \"$cur\"))";
    case ValueKind::None:
    case ValueKind::Other:
        break;
    }
    // The shell's command that does nothing: the arm still needs a command before its return, and
    // no suggestion is made.
    return ":";
}

// One subcommand's case: the options, the action for the value after an option, and for
// a word that is not an option (files where it takes them, else the options).
std::string command_case(const CLI::App& command)
{
    std::vector<std::string> names;
    std::string value_cases;
    bool takes_files = false;
    for (const CLI::Option* option : documented_options(command)) {
        // Positionals have no dashed name to offer; they only decide whether file names are
        // suggested.
        if (!option->nonpositional()) {
            takes_files = option->get_type_name() == "FILE";
            continue;
        }
        std::vector<std::string> own;
        for (const std::string& name : option->get_lnames()) {
            own.push_back("--" + name);
        }
        for (const std::string& name : option->get_snames()) {
            own.push_back("-" + name);
        }
        names.insert(names.end(), own.begin(), own.end());
        // Flags get no arm, so the word after a flag is completed like any other.
        if (takes_value(*option)) {
            std::string pattern;
            for (const std::string& name : own) {
                pattern += (pattern.empty() ? "" : "|") + name;
            }
            // All names of an option share one arm, such as "--output|-o)". Its return ends the
            // completion there, before the general suggestions at the end of the script can
            // replace those for the value.
            value_cases += "            " + pattern + ")\n                " +
                           value_action(value_kind(*option)) + "\n                return ;;\n";
        }
    }
    // Added by hand because documented_options leaves it out.
    names.emplace_back("--help");
    std::string out = "    " + command.get_name() + ")\n";
    out += "        options=\"" + joined(names) + "\"\n";
    if (!value_cases.empty()) {
        out += "        case $prev in\n" + value_cases + "        esac\n";
    }
    // Written as 1 or 0 for the script's closing test, which compares it with 0.
    out += std::string("        positional_files=") + (takes_files ? "1" : "0") + "\n        ;;\n";
    return out;
}

}  // namespace

std::string study_bash_completion(const CLI::App& app)
{
    std::vector<std::string> subcommands;
    std::string cases;
    for (const CLI::App* command : study_subcommands(app)) {
        subcommands.push_back(command->get_name());
        cases += command_case(*command);
    }
    std::vector<std::string> top_options;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            top_options.push_back("--" + name);
        }
    }
    std::string out = "# bash completion for diameter_study; made from the program's own command line.\n\n";
    // Both helpers see cur through bash's dynamic scoping, as it is local to the calling function.
    // For assignments, "P_F" becomes "P_Factor=" with no blank after it. For lists, "P_Factor,I_"
    // is split into the finished "P_Factor," and the open "I_"; compgen completes the latter and
    // -P puts the former back. This needs _init_completion -n =, so that neither sign breaks the
    // word.
    out +=
        "# FIELD= for each of the names $1 (the value is the user's to type).\n"
        "_diameter_study_assignments()\n"
        "{\n"
        "    [[ $cur == *=* ]] && return\n"
        "    COMPREPLY=($(compgen -W \"$1\" -S = -- \"$cur\"))\n"
        "    compopt -o nospace\n"
        "}\n\n"
        "# A comma-separated list of the names $1: the last one is completed.\n"
        "_diameter_study_list()\n"
        "{\n"
        "    local done=\"\"\n"
        "    [[ $cur == *,* ]] && done=${cur%,*},\n"
        "    COMPREPLY=($(compgen -W \"$1\" -P \"$done\" -- \"${cur##*,}\"))\n"
        "}\n\n"
        "_diameter_study()\n"
        "{\n"
        "    local cur prev words cword\n"
        "    _init_completion -n =, || return\n\n";
    out += "    local fields=\"" + field_names() + "\"\n";
    out += "    local deviations=\"" + deviation_names() + "\"\n";
    out += "    local gains=\"" + gain_names() + "\"\n";
    out += "    local metrics=\"" + metric_names() + "\"\n";
    out += "    local subcommands=\"" + joined(subcommands) + "\"\n\n";
    // The first word before the cursor that names a subcommand is taken; the word being typed is
    // left out by i < cword. The blanks around both sides make it a whole-word match, so part of a
    // longer name does not count. Until a subcommand is found, only top-level options or
    // subcommands are offered.
    out +=
        "    local command=\"\" i\n"
        "    for ((i = 1; i < cword; i++)); do\n"
        "        if [[ \" $subcommands \" == *\" ${words[i]} \"* ]]; then\n"
        "            command=${words[i]}\n"
        "            break\n"
        "        fi\n"
        "    done\n"
        "    if [[ -z $command ]]; then\n"
        "        if [[ $cur == -* ]]; then\n"
        "            COMPREPLY=($(compgen -W \"" +
        joined(top_options) +
        "\" -- \"$cur\"))\n"
        "        else\n"
        "            COMPREPLY=($(compgen -W \"$subcommands\" -- \"$cur\"))\n"
        "        fi\n"
        "        return\n"
        "    fi\n\n"
        "    local options positional_files\n"
        "    case $command in\n";
    out += cases;
    // Reached when no value arm has returned. Where no files are taken, the options are offered
    // even before a dash is typed.
    out +=
        "    esac\n"
        "    if [[ $cur == -* || $positional_files == 0 ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        "    else\n"
        "        _filedir\n"
        "    fi\n"
        "} &&\n"
        "    complete -F _diameter_study diameter_study\n";
    return out;
}

}  // namespace dc::generator
