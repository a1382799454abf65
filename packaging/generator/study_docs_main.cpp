// dc_study_docs: writes diameter_study's manual page or its bash completion, made from the
// program's own command line (a build step of the package).
//   dc_study_docs man TEMPLATE VERSION OUTPUT
//   dc_study_docs bash-completion OUTPUT

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "study/cli/command_line.h"
#include "study_completion.h"
#include "study_man_page.h"

using dc::cli::make_study_command_line;
using dc::cli::StudyOptions;

using dc::generator::study_bash_completion;
using dc::generator::study_man_page;

namespace {

// The stream is tested after the copy, so a failed open and a failed read both end in the
// exception. An empty file is no error and gives an empty string.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return text.str();
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Output may still sit in the buffer here; closing before the test makes a failed flush, such
    // as on a full disk, count as an error.
    out << text;
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (!((what == "man" && argc == 5) || (what == "bash-completion" && argc == 3))) {
        std::fputs("usage: dc_study_docs man TEMPLATE VERSION OUTPUT | bash-completion OUTPUT\n", stderr);
        return 2;
    }
    try {
        // Declared before app, so it is destroyed after the command line made from it.
        StudyOptions options;
        const auto app = make_study_command_line(options);
        if (what == "man") {
            // The page is complete before write_file opens the output, so an unreadable template
            // or an unknown marker leaves an existing file untouched.
            write_file(argv[4], study_man_page(*app, read_file(argv[2]), argv[3]));
        } else {
            write_file(argv[2], study_bash_completion(*app));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dc_study_docs: %s\n", e.what());
        return 1;
    }
    return 0;
}
