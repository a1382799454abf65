// diameter_study: the window's computation scripted, in batches, with pictures.
#include "study/cli/commands.h"
#include "study/cli/output_file.h"

using dc::cli::ignore_output_signals;
using dc::cli::study_main;

int main(int argc, char** argv)
{
    ignore_output_signals();  // before anything is written
    return study_main(argc, argv);
}
