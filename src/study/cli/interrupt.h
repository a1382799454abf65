#pragma once
// Ctrl-C during a long study: the first one asks the study to stop (it writes what it has),
// a second one ends the program at once.

#include <atomic>

// Installs the handler; returns the flag that the first SIGINT sets.
const std::atomic<bool>& install_interrupt_flag();
