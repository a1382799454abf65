#pragma once
// Values derived from the operator's parameters, each computed in one place.

#include <cstdint>

#include "model/process_state.h"

namespace dc::model {

// Extruder volume output at full scale in m^3/h, from the mass output Weigth (kg/h) and the
// melt density (g/cm^3). This is the value the window shows; Power_Q_Max is it per minute.
inline double full_scale_output_per_hour(double Weigth, double Density) { return Weigth / (Density * 1000); }

// An hourly output per minute, as Power_Q_Max holds it.
inline double per_minute(double per_hour) { return per_hour / 60; }

// Power_Q_Max, m^3/min: the hourly output divided by 60, in that order.
inline double power_q_max(double Weigth, double Density)
{
    return per_minute(full_scale_output_per_hour(Weigth, Density));
}

// Mark, the operating point's code of the set variable, from Marker (fraction of full scale).
inline uint32_t mark_from_marker(double Marker)
{
    return code_from_double(round_half_up(Marker * Full_Scale));
}

}  // namespace dc::model
