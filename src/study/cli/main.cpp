// diameter_study: the window's computation scripted, in batches, with pictures.
#include "study/cli/commands.h"

int main(int argc, char** argv) { return study_main(argc, argv); }
