/*
 * Sets SIGXFSZ to ignored for the whole process, replacing any handler set before.
 */
#include "persist/file_size_signal.h"

#include <csignal>

namespace dc::persist {

void ignore_file_size_signal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace dc::persist
