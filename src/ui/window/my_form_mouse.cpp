// Mouse gestures over the plot: they change the zoom, the operating point, the cursor
// position and the requests; the next tick draws.

#include "model/parameter_edit.h"
#include "model/parameter_fields.h"
#include "model/process_state.h"
#include "ui/window/my_form.h"
#include "ui/window/plot_surface.h"
#include "ui/window/window_state.h"

namespace dc::window {

using dc::model::Largest_Zoom;
using dc::model::marker_at_pixel;
using dc::model::Mouse_Moved;
using dc::model::pick_operating_point;
using dc::model::ProcessState;
using dc::model::Smallest_Zoom;
using dc::model::Wheel_Turned;

namespace {
constexpr int wheel_notch = 120;
}  // namespace

void MyForm::pictureBox2_MouseDown(Qt::MouseButton button, QPoint position)
{
    ProcessState& ps = process_state();
    switch (button) {
    case Qt::LeftButton:
        ps.Scale_M = Largest_Zoom;
        break;
    case Qt::RightButton:
        ps.Scale_M = Smallest_Zoom;
        break;
    case Qt::MiddleButton:
        // The operating point can only be moved into the stable range, as the last
        // cursor readout found it.
        if (ps.Sign_Move != 0) {
            break;
        }
        pick_operating_point(ps, marker_at_pixel(position.x(), pictureBox2->width(), ps.Scale_M));
        break;
    default:
        break;
    }
}

void MyForm::pictureBox2_MouseMove(QPoint position)
{
    ProcessState& ps = process_state();
    // Positions beyond the plot (a button held) keep their bits; the readout limits them.
    ps.mouseX_G = static_cast<uint32_t>(position.x());
    ps.mouseY_G = static_cast<uint32_t>(position.y());
    ps.i_mouse |= Mouse_Moved;
}

void MyForm::pictureBox2_Mouse_Wheel(int delta, QPoint position)
{
    ProcessState& ps = process_state();
    ps.mouseX_G = static_cast<uint32_t>(position.x());
    // Only single notches zoom; several notches in one event or the finer steps of a
    // high-resolution wheel leave the zoom alone.
    if (delta == wheel_notch && ps.Scale_M < Largest_Zoom) {
        ps.Scale_M += 1;
    } else if (delta == -wheel_notch && ps.Scale_M > Smallest_Zoom) {
        ps.Scale_M -= 1;
    }
    ps.i_mouse |= Wheel_Turned;
}

}  // namespace dc::window
