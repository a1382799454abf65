#pragma once
// The local date and time now, as an export's file name and time stamp take it. Read once
// per export, so that both come from the same moment.

#include <ctime>

namespace dc::persist {

inline std::tm current_local_time()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace dc::persist
