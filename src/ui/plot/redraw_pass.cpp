#include "ui/plot/redraw_pass.h"

#include "model/process_state.h"
#include "ui/plot/cursor_readout.h"
#include "ui/plot/plot_image.h"
#include "ui/plot/range_scan.h"
#include "ui/plot/span_fields.h"

namespace dc::plot {

using dc::model::ProcessState;

RedrawResult redraw_pass(ProcessState& ps)
{
    if (ps.Redraw_Sign) {
        range_scan(ps);
    }
    RedrawResult result;
    // After the range scan, so that the readout sees the drawable flags of the current results.
    if (ps.i_mouse != 0) {
        result.readout = cursor_readout(ps);
    }
    result.label19 = controller_output_label(ps);
    result.image = render_plot(ps);
    result.spans = span_fields(ps);
    return result;
}

}  // namespace dc::plot
