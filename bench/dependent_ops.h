#pragma once
// The processor's limit for the sweep kernel: the throughput of the operations each controller
// step of a lane depends on (vector division and square root, which share one unit on the
// processors of today), at the vector width and on the SIMD target the kernel runs.

#include <cstdint>

enum class DependentOps {
    Division,         // one division
    Square_Root,      // one square root (and an addition that keeps the value away from 1)
    Step_V_Actuated,  // a step's k1 / c, sqrt(... + Koeff_0), D_End / sqrt: two divisions, one root
    Step_Q_Actuated,  // a step's sqrt(k1 * c + Koeff_0), D_End / sqrt: one division, one root
};

// Independent vectors each round works on: enough that each operation's latency hides behind
// the others' and the unit, not a chain, sets the pace (division and square root take 13 to
// 20 cycles and issue every 4 to 9 on current x86).
inline constexpr int Dependent_Ops_Vectors = 12;

// Runs `rounds` rounds of `ops` on Dependent_Ops_Vectors independent vectors and returns
// their wall time in seconds.
double time_dependent_ops(DependentOps ops, int64_t rounds);
// The doubles in one vector.
int dependent_ops_lanes();
// The Highway target (HWY_AVX2, ...) the measurement runs on; the same as the kernel's when
// both are built with the same targets.
int64_t dependent_ops_target();

// Lane steps per second of one thread at the limit: the best of a few short measurements.
double lane_steps_per_second_limit(DependentOps step);
