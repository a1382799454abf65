// The timer tick: the only place where work is done. Handlers only raise requests; once
// per tick this decides whether to compute and whether to redraw.

#include <QLabel>

#include "model/parameter_edit.h"
#include "model/process_state.h"
#include "ui/plot/redraw_pass.h"
#include "ui/window/my_form.h"
#include "ui/window/plot_surface.h"
#include "ui/window/window_state.h"

namespace dc::window {

using dc::plot::redraw_pass;

using dc::model::Compute_Request;
using dc::model::ProcessState;

void MyForm::timer1_Tick()
{
    ProcessState& ps = process_state();

    // Countdown: a request stores Compute_Request (3), so the computation runs at the second tick after
    // the last request. The tick that lights the busy bar ends at once, so the window
    // repaints with the bar lit before the computation blocks it.
    if (ps.Run_Calc != 0) {
        label23->show();
        ps.Run_Calc -= 1;
        if (ps.Run_Calc != 1) {
            return;
        }
        if (!Search_Node_Mesh()) {
            // A full redraw was still pending, so the computation did not run. Serve the
            // redraw in this tick and count the request down afresh: dropping it would
            // leave the plot showing the results of inputs that are no longer set, and the
            // fresh count lights the busy bar a tick before the computation blocks the
            // window, as for any request.
            ps.Run_Calc = Compute_Request;
        }
    }

    const int width = pictureBox2->width();
    const int height = pictureBox2->height();
    bool resized = false;
    if (width != ps.w2_tmp || height != ps.h2_tmp) {
        ps.w2_tmp = width;
        ps.h2_tmp = height;
        for (QLabel* floating : {label5, label7, label3, label15}) {
            floating->hide();
        }
        resized = true;
    }

    // An empty plot suspends drawing; the requests stay for the first tick with a size.
    if ((ps.i_mouse != 0 || ps.Redraw_Sign || resized) && ps.w2_tmp != 0 && ps.h2_tmp != 0) {
        showRedraw(redraw_pass(ps));
        fitControlsToText();
    }

    label23->hide();
}

}  // namespace dc::window
