// Time of one redraw pass as a cursor move causes it: cursor readout, controller output
// label, the picture with every curve shown, span fields; no range scan. The window's
// putting the result into its controls is not part of it.
#include <benchmark/benchmark.h>

#include <memory>

#include <QGuiApplication>
#include <QImage>

#include "support/model_sets.h"
#include "model/search_node_mesh.h"
#include "ui/plot/range_scan.h"
#include "ui/plot/redraw_pass.h"

using dc::plot::range_scan;
using dc::plot::redraw_pass;
using dc::plot::RedrawResult;

using dc::model::Array_Size;
using dc::model::Mouse_Moved;
using dc::model::ProcessState;
using dc::model::Search_Node_Mesh;
using dc::model::Show_Ctrl;
using dc::model::Show_Err;
using dc::model::Show_Out;
using dc::model::Show_Set;

namespace {

// Plot sizes: at the initial client area of 1264 x 681, and in the largest window
// (outer 3840 x 2160 less the frame of 16 x 39, less the 27 x 139 around the plot).
constexpr int Initial_Width = 1237, Initial_Height = 542;
constexpr int Largest_Width = 3797, Largest_Height = 1982;

// The results of a real computation, with every curve shown.
std::unique_ptr<ProcessState> computed_state(int width, int height, double gain = 0)
{
    auto ps = std::make_unique<ProcessState>();
    load_v_actuated_set(*ps);
    if (gain > 0) {
        ps->P_Factor = gain;  // the response swings across its range at every step
        ps->I_Factor = gain;
    }
    Search_Node_Mesh(*ps);
    ps->Select_Graph |= Show_Err | Show_Ctrl | Show_Set | Show_Out;
    ps->w2_tmp = width;
    ps->h2_tmp = height;
    range_scan(*ps);
    return ps;
}

// The worst case for the drawing: every curve jumps across the whole band at every element.
std::unique_ptr<ProcessState> noisy_state(int width, int height)
{
    auto ps = computed_state(width, height);
    for (int i = 0; i < Array_Size; ++i) {
        const double up = i % 2;
        ps->data_Point_Kx_out[i] = up * 1e-3;
        ps->data_Point_Ky_out[i] = up * 4095;
        ps->data_Point_Kz_out[i] = 3.6 + up;
        ps->data_Point_Out[i] = 3.6 + up * 0.1;
    }
    range_scan(*ps);
    return ps;
}

void run_passes(benchmark::State& state, ProcessState& ps)
{
    uint32_t x = 0;
    for (auto _ : state) {
        ps.mouseX_G = x;
        ps.mouseY_G = static_cast<uint32_t>(ps.h2_tmp / 3);
        ps.i_mouse = Mouse_Moved;
        const RedrawResult result = redraw_pass(ps);
        benchmark::DoNotOptimize(result.image.constBits());
        x = (x + 37) % static_cast<uint32_t>(ps.w2_tmp);
    }
}

template <int Width, int Height>
void BM_RedrawPass(benchmark::State& state)
{
    auto ps = computed_state(Width, Height);
    run_passes(state, *ps);
}

template <int Width, int Height>
void BM_RedrawPassOscillating(benchmark::State& state)
{
    auto ps = computed_state(Width, Height, 4999);
    run_passes(state, *ps);
}

template <int Width, int Height>
void BM_RedrawPassNoisy(benchmark::State& state)
{
    auto ps = noisy_state(Width, Height);
    run_passes(state, *ps);
}

}  // namespace

BENCHMARK(BM_RedrawPass<Initial_Width, Initial_Height>)
    ->Name("RedrawPass/initial_1237x542")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPass<Largest_Width, Largest_Height>)
    ->Name("RedrawPass/largest_3797x1982")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPassOscillating<Initial_Width, Initial_Height>)
    ->Name("RedrawPassOscillatingResponse/initial_1237x542")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPassOscillating<Largest_Width, Largest_Height>)
    ->Name("RedrawPassOscillatingResponse/largest_3797x1982")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPassNoisy<Initial_Width, Initial_Height>)
    ->Name("RedrawPassEveryCurveJumping/initial_1237x542")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPassNoisy<Largest_Width, Largest_Height>)
    ->Name("RedrawPassEveryCurveJumping/largest_3797x1982")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
