#include "model/parameter_edit.h"

#include "model/derived_values.h"

namespace dc::model {

BoxEditEffect apply_box_value(ProcessState& ps, Field field, double value)
{
    BoxEditEffect effect;
    ps.*field_info(field).value = value;
    switch (field) {
    case Field::D_Int:
        // The inner diameter yields: one that comes too close to D_Ext is lowered.
        if (!(ps.D_Ext - ps.D_Int >= Minimum_Diameter_Gap)) {
            ps.D_Int = ps.D_Ext - Minimum_Diameter_Gap;
            effect.corrected = ps.D_Int;
        }
        break;
    case Field::D_Ext:
        // The mirror image: an outer diameter that comes too close to D_Int is raised.
        if (!(ps.D_Ext - ps.D_Int >= Minimum_Diameter_Gap)) {
            ps.D_Ext = ps.D_Int + Minimum_Diameter_Gap;
            effect.corrected = ps.D_Ext;
        }
        break;
    case Field::Weigth:
    case Field::Density:
        // Not guarded: a density of 0 gives an infinite output (or not a number with an
        // output of 0 too), and the computation runs with it.
        effect.full_scale_output_per_hour = full_scale_output_per_hour(ps.Weigth, ps.Density);
        ps.Power_Q_Max = power_q_max(ps.Weigth, ps.Density);
        break;
    default:
        break;
    }
    ps.Run_Calc = Compute_Request;
    return effect;
}

void apply_flag(ProcessState& ps, uint32_t bit, bool checked)
{
    ps.Select_Graph = checked ? (ps.Select_Graph | bit) : (ps.Select_Graph & ~bit);
    switch (bit) {
    case Show_Err:
    case Show_Ctrl:
    case Show_Set:
    case Show_Out:
        ps.Redraw_Sign = true;
        break;
    case Lang_Cn:
        ps.i_mouse |= Lang_Changed;
        break;
    case Mode_Q:
        // The mode switch exchanges set variable and actuator, so the controller state that
        // a computation would carry over no longer fits.
        ps.sumError = 0;
        ps.pid_out_msk = 0;
        ps.Run_Calc = Compute_Request;
        break;
    default:
        // Pid_On takes effect at the next computation that another change requests.
        break;
    }
}

double marker_at_pixel(int x, int width, uint32_t zoom)
{
    return (static_cast<double>(x) / static_cast<double>(width)) / static_cast<double>(zoom);
}

void pick_operating_point(ProcessState& ps, double marker)
{
    ps.Marker = marker;
    ps.Mark = mark_from_marker(ps.Marker);
    ps.Run_Calc = Compute_Request;
}

void apply_load_step(ProcessState& ps)
{
    for (const uint32_t bit : Load_Step_Flag_Order) {
        if (ps.Select_Graph & bit) {
            apply_flag(ps, bit, true);
        }
    }
    finish_load_step(ps);
}

void finish_load_step(ProcessState& ps)
{
    ps.Mark = mark_from_marker(ps.Marker);
    // The display boxes above raised a redraw; left pending, it would drop the first computation.
    ps.Redraw_Sign = false;
    ps.Run_Calc = Compute_Request;
}

}  // namespace dc::model
