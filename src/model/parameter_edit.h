#pragma once
// What a change of a parameter does to the state, the same whether the operator makes it in
// the window or a batch study sets it: each rule here once, the window's handlers only move
// values between their controls and these functions.

#include <cstdint>
#include <optional>

#include "model/parameter_fields.h"
#include "model/process_state.h"

namespace dc::model {

// Run_Calc after a change that asks for a computation: counted down by the timer ticks.
inline constexpr uint32_t Compute_Request = 3;

// The smallest distance between the two diameters that editing allows, in mm.
inline constexpr double Minimum_Diameter_Gap = 0.01;

struct BoxEditEffect {
    // The diameter gap rule moved the value: the box is to show this one instead (its own
    // rounded text of it must not come back as a new value).
    std::optional<double> corrected;
    // Weigth or Density changed the full-scale output: m^3/h, for the window to show.
    std::optional<double> full_scale_output_per_hour;
};

// A spin box of `field` took the new value `value`: store it, apply the field's rule and
// request a computation. `field` must be one that has a box.
BoxEditEffect apply_box_value(ProcessState& ps, Field field, double value);

// The check box of the flag bit `bit` (Show_Err, Show_Ctrl, Show_Set, Show_Out, Mode_Q,
// Lang_Cn or Pid_On) was set or cleared: store the bit and raise what it asks for (a redraw,
// a readout, or for the mode a computation with the carried controller state cleared).
void apply_flag(ProcessState& ps, uint32_t bit, bool checked);

// The operating point of a pick at plot pixel x: the fraction of the plot's width, divided
// by the zoom (index 0 stays at the left edge whatever the zoom).
double marker_at_pixel(int x, int width, uint32_t zoom);

// A new operating point, picked on the plot or given by a study: Marker keeps the exact
// fraction, Mark follows it and a computation is requested.
void pick_operating_point(ProcessState& ps, double marker);

// The flag bits with check boxes, in the order the load step sets them from Select_Graph.
inline constexpr uint32_t Load_Step_Flag_Order[] = {Show_Err, Show_Ctrl, Show_Set, Show_Out,
                                                    Mode_Q,   Lang_Cn,   Pid_On};

// The load step's effect on the state: every check box whose bit is set in Select_Graph is
// checked (its rule runs as for a click), then finish_load_step. The window checks its
// boxes itself (their handlers run apply_flag) and places its cursor before it finishes.
void apply_load_step(ProcessState& ps);

// The end of the load step: Mark follows Marker, the pending redraw is dropped and a
// computation is requested.
void finish_load_step(ProcessState& ps);

}  // namespace dc::model
