#pragma once
#include "model/process_state.h"

// One sampling step of the diameter controller. Its memory and settings live in the
// state; Sign is set to 1 when the step saturated. The result is the scaled correction
// in code units that the caller adds to Limit_Out.
double pid_Controller(ProcessState& ps, double setPoint, double processValue, uint32_t& Sign);
