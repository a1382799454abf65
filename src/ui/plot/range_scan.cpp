#include "ui/plot/range_scan.h"

#include <cmath>

#include "model/process_state.h"

namespace dc::plot {

using dc::model::Array_Size;
using dc::model::ProcessState;

namespace {

struct PlotRange {
    const double* data;
    double& max;
    double& min;
    double& span;
    bool& drawable;
};

// A span that is not a number, infinite or zero cannot scale a curve.
void classify_span(PlotRange& r)
{
    if (std::isnan(r.span) || std::isinf(r.span)) {
        r.span = 0;
        return;
    }
    r.drawable = r.span != 0;
}

}  // namespace

void range_scan(ProcessState& ps)
{
    PlotRange ranges[] = {
        {ps.data_Point_Kx_out, ps.max_n1, ps.min_n1, ps.n1_Scale, ps.n1_Sign},
        {ps.data_Point_Ky_out, ps.max_n2, ps.min_n2, ps.n2_Scale, ps.n2_Sign},
        {ps.data_Point_Kz_out, ps.max_n4, ps.min_n4, ps.n4_Scale, ps.n4_Sign},
        {ps.data_Point_Out, ps.max_n5, ps.min_n5, ps.n5_Scale, ps.n5_Sign},
    };
    PlotRange& response = ranges[2];

    ps.Redraw_Sign = false;
    for (PlotRange& r : ranges) {
        r.drawable = false;
        r.max = r.data[0];
        r.min = r.data[0];
    }
    // Ordered comparisons: an element that is not a number never becomes an extreme,
    // and a first element that is not a number keeps both extremes not-a-number.
    for (int i = 1; i < Array_Size; ++i) {
        for (PlotRange& r : ranges) {
            const double v = r.data[i];
            if (v < r.min) {
                r.min = v;
            }
            if (v > r.max) {
                r.max = v;
            }
        }
    }
    for (PlotRange& r : ranges) {
        r.span = r.max - r.min;
        // A flat or nearly flat response is still drawn, on a span of 0.1 mm.
        if (&r == &response && r.span < 0.1) {
            r.span = 0.1;
        }
        classify_span(r);
    }
}

}  // namespace dc::plot
