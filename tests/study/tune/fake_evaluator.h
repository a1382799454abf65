#pragma once
// An evaluator with a made-up landscape, fast enough for the search's own tests: the width
// falls off linearly from P 37, I 120, D 7 and with the inner-diameter deviation away
// from 2 %; the operating point leaves the range below a width of 3000 and saturates above
// P 900; below P 100 and I 50 together the gains are too weak to move a code. Without I the
// loop keeps an offset of several code steps; with it, it settles within 10 steps.
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "study/tune/tune_search.h"

struct FakeLandscape {
    std::atomic<size_t> points_computed{0};
    std::atomic<bool> saw_controller_off{false};
    std::atomic<double> last_base_P{0};
    std::atomic<double> last_base_I{0};
    bool idle_is_widest = false;  // the settings too weak to move get the full range

    dc::tune::EvaluateBatch evaluator()
    {
        return [this](const dc::model::ProcessState& base,
                      const std::vector<std::vector<dc::study::FieldSetting>>& points,
                      const dc::study::MetricOptions&) {
            if (!(base.Select_Graph & dc::model::Pid_On)) {
                saw_controller_off = true;
            }
            last_base_P = base.P_Factor;
            last_base_I = base.I_Factor;
            std::vector<dc::study::Metrics> out;
            for (const std::vector<dc::study::FieldSetting>& settings : points) {
                double P = base.P_Factor;
                double I = base.I_Factor;
                double D = base.D_Factor;
                double dev = base.D_Int_Err;
                for (const dc::study::FieldSetting& v : settings) {
                    switch (v.field) {
                    case dc::model::Field::P_Factor:
                        P = v.value;
                        break;
                    case dc::model::Field::I_Factor:
                        I = v.value;
                        break;
                    case dc::model::Field::D_Factor:
                        D = v.value;
                        break;
                    case dc::model::Field::D_Int_Err:
                        dev = v.value;
                        break;
                    default:
                        break;
                    }
                }
                ++points_computed;
                double width = 4000 - std::fabs(P - 37) - std::fabs(I - 120) / 2 - 2 * std::fabs(D - 7) -
                               5 * std::fabs(dev - 2);
                width = std::max(0.0, std::round(width));
                const bool moved = P >= 100 || I >= 50;
                if (idle_is_widest && !moved) {
                    width = 4096;
                }
                const bool saturated = P > 900;
                dc::study::Metrics m;
                m[dc::study::Metric::response_moved] = moved ? 1 : 0;
                m[dc::study::Metric::stable_width] = width;
                m[dc::study::Metric::mark_in_range] = !saturated && width > 3000 ? 1 : 0;
                m[dc::study::Metric::noise_at_mark] =
                    saturated ? std::nan("") : 0.001 + std::fabs(P - 30) * 1e-6;
                m[dc::study::Metric::oscillation_at_mark] = m[dc::study::Metric::noise_at_mark];
                m[dc::study::Metric::actuator_code_at_mark] = 1552;
                m[dc::study::Metric::code_step_at_mark] = 0.001;
                m[dc::study::Metric::final_offset] = I > 0 ? 0.0004 : 0.005;
                m[dc::study::Metric::final_diameter] = 3.6 + m[dc::study::Metric::final_offset];
                m[dc::study::Metric::settling_step] = I > 0 ? 10 : std::nan("");
                m[dc::study::Metric::overshoot] = 0;
                m[dc::study::Metric::iae] = 1 + std::fabs(I - 120) * 0.01;
                out.push_back(m);
            }
            return out;
        };
    }
};
