#pragma once
// The sweep's closed-loop simulations run side by side in SIMD lanes: every lane holds one
// set index and stops at its own saturation or after its 2047 steps, and a finished lane
// takes the next set index at once. The lanes do exactly the arithmetic of the straightforward
// sweep, operation for operation, so every lane gives the same bits.

#include <cstdint>

// One set index ready to run: its base code and its terms of the controller and plant.
struct SweepLaneSeed {
    int k;
    double base_code;  // data_Point_Ky_out[k], the Limit_Out of this simulation
    double g;          // real value of the set variable
    double Koeff_1;
    double D_End;
};

inline constexpr int Seed_Batch_Capacity = 32;

struct SweepSeedBatch {
    SweepLaneSeed seeds[Seed_Batch_Capacity];
    int count = 0;
};

// Everything one computation's sweep reads, fixed before the sweep starts, and where it writes.
struct SweepJob {
    bool mode_q = false;
    double D_Ext = 0;
    double P_Factor = 0;
    double I_Factor = 0;
    double D_Factor = 0;
    double maxError = 0;
    double maxSumError = 0;
    double Koeff_0 = 0;
    double f1_Speed_Max = 0;
    double f1_Power_Q_Max = 0;
    double inner_area = 0;  // real inner area of the plant, m^2
    double s0 = 0;          // start integrator of every simulation
    double D_Ext_Last = 0;  // start diameter of every simulation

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
