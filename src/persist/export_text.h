#pragma once
// The text of one export block.

#include <QByteArray>

#include <ctime>

#include "model/process_state.h"

namespace dc::persist {

// "#", the time stamp "HH:MM:SS" of `local_time`, the header of the current mode and
// language, the rows i = 0 .. 4095 / Scale_M (six tab-separated values, %.4e with "."),
// and an empty line; LF line ends, UTF-8 without byte-order mark.
QByteArray export_block(const dc::model::ProcessState& state, const std::tm& local_time);

}  // namespace dc::persist
