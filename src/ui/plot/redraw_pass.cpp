#include "ui/plot/redraw_pass.h"

#include <QImage>

#include "model/process_state.h"
#include "ui/plot/cursor_readout.h"
#include "ui/plot/plot_image.h"
#include "ui/plot/plot_widgets.h"
#include "ui/plot/range_scan.h"
#include "ui/plot/span_fields.h"

void redraw_pass(ProcessState& ps, PlotWidgets& widgets)
{
    if (ps.Redraw_Sign) {
        range_scan(ps);
    }
    // After the range scan, so that the readout sees the drawable flags of the current results.
    if (ps.i_mouse != 0) {
        cursor_readout(ps, widgets);
    }
    controller_output_label(ps, widgets);
    const QImage image = render_plot(ps);
    if (widgets.show_image) {
        widgets.show_image(image);
    }
    span_fields(ps, widgets);
}
