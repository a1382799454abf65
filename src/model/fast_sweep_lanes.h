#pragma once
// The sweep's closed-loop simulations run side by side in SIMD lanes: every lane holds one
// set index and stops at its own saturation or after its 2047 steps, and a finished lane
// takes the next set index at once. The lanes do exactly the arithmetic of closed_loop_step
// and pid_Controller, operation for operation, so every lane gives the same bits.

#include <cstdint>

#include "model/computation_inputs.h"

namespace dc::model {

// One set index ready to run: its base code and its terms of the controller and plant.
struct SweepLaneSeed {
    int k;
    double base_code;  // data_Point_Ky_out[k], the Limit_Out of this simulation
    double g;          // real value of the set variable
    double Koeff_1;
    double D_End;
};

// A claim hands out at most this many set indexes; the lanes claim again as often as they need.
inline constexpr int Seed_Batch_Capacity = 32;

struct SweepSeedBatch {
    SweepLaneSeed seeds[Seed_Batch_Capacity];
    int count = 0;
};

// One computation's sweep: what it reads, fixed before any thread starts on it, and where it
// writes. Each set index is written by the one thread that ran it.
struct SweepJob {
    ComputationInputs in;

    // Per set index: -1 when it saturated, else the raw peak-to-peak amplitude (the fallback of
    // an amplitude of exactly 0 to the index below is left to the caller, being sequential).
    double* amplitude = nullptr;
    // Per set index: the result of its last controller call.
    double* last_output = nullptr;

    // Hands out the next set indexes (up to `wanted`, at most Seed_Batch_Capacity) that need a
    // simulation; false when none is left. A batch may be empty while more follow. Safe to
    // call from several threads at once.
    bool (*claim)(const SweepJob& job, SweepSeedBatch& batch, int wanted) = nullptr;
    void* claim_context = nullptr;
};

// Runs set indexes until claim has none left; uses the widest SIMD units the processor has.
void run_sweep_lanes(const SweepJob& job);

// The Highway target (HWY_AVX2, HWY_SCALAR, ...) that run_sweep_lanes uses now.
int64_t sweep_lanes_target();

}  // namespace dc::model
