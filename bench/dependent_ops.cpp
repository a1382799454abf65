// Compiled once per SIMD target, as the kernel is, and run on the best one the processor has.
#include "dependent_ops.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this file again for each SIMD target, so the name has to be this
// file's own.
#define HWY_TARGET_INCLUDE "dependent_ops.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

// Times chains of divisions and square roots in which each result feeds the next round, and turns
// the time into a rate per vector lane. The code between the namespace macros is compiled for each
// target: a switch picks the round and one timing loop applies it to all chains. The part under
// HWY_ONCE is compiled a single time and calls the variant for the running processor.
HWY_BEFORE_NAMESPACE();
namespace dc_bench {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

constexpr size_t Chains = Dependent_Ops_Vectors;

template <class Round>
double timed(int64_t rounds, Round round)
{
    const D d;
    V x[Chains];
    // The chains start apart, from 1.30 up to 1.41.
    for (size_t i = 0; i < Chains; ++i) {
        x[i] = hn::Set(d, 1.3 + 0.01 * static_cast<double>(i));
    }
    const auto start = std::chrono::steady_clock::now();
    for (int64_t r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < Chains; ++i) {
            x[i] = round(x[i]);
        }
    }
    // The sum depends on every chain, so none of them can be dropped as unused.
    V sum = hn::Zero(d);
    for (size_t i = 0; i < Chains; ++i) {
        sum = hn::Add(sum, x[i]);
    }
    const auto end = std::chrono::steady_clock::now();
    // Keeps the chains from being optimised away.
    volatile double sink = hn::GetLane(sum);
    (void)sink;
    return std::chrono::duration<double>(end - start).count();
}

double TimeDependentOps(int ops, int64_t rounds)
{
    const D d;
    // Values of the size the kernel meets; every chain stays near a fixed point away from 1.
    const V c = hn::Set(d, 1.7);
    const V k0 = hn::Set(d, 0.7);
    const V k1 = hn::Set(d, 1.1);
    const V dend = hn::Set(d, 0.9);
    const V base = hn::Set(d, 0.6);
    switch (static_cast<DependentOps>(ops)) {
    case DependentOps::Division:
        // This one swaps between two values: 1.3 gives 1.7 / 1.3, about 1.308, which gives 1.3
        // again.
        return timed(rounds, [&](V x) { return hn::Div(c, x); });
    case DependentOps::Square_Root:
        return timed(rounds, [&](V x) { return hn::Sqrt(hn::Add(x, k0)); });
    case DependentOps::Step_V_Actuated:
        return timed(rounds, [&](V x) {
            const V scheduled = hn::Add(hn::Div(k1, x), k0);
            return hn::Add(hn::Div(dend, hn::Sqrt(scheduled)), base);
        });
    case DependentOps::Step_Q_Actuated:
        return timed(rounds, [&](V x) {
            const V scheduled = hn::Add(hn::Mul(k1, x), k0);
            return hn::Add(hn::Div(dend, hn::Sqrt(scheduled)), base);
        });
    }
    return 0;
}

int Lanes() { return static_cast<int>(hn::Lanes(D())); }
int64_t CompiledTarget() { return HWY_TARGET; }

}  // namespace HWY_NAMESPACE
}  // namespace dc_bench
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace dc_bench {
HWY_EXPORT(TimeDependentOps);
HWY_EXPORT(Lanes);
HWY_EXPORT(CompiledTarget);
}  // namespace dc_bench

double time_dependent_ops(DependentOps ops, int64_t rounds)
{
    return HWY_DYNAMIC_DISPATCH(dc_bench::TimeDependentOps)(static_cast<int>(ops), rounds);
}
int dependent_ops_lanes() { return HWY_DYNAMIC_DISPATCH(dc_bench::Lanes)(); }
int64_t dependent_ops_target() { return HWY_DYNAMIC_DISPATCH(dc_bench::CompiledTarget)(); }

double lane_steps_per_second_limit(DependentOps step)
{
    constexpr int64_t Rounds = 1 << 18;
    double best = 1e300;
    // Other load can only lengthen a run, so the shortest of the five is nearest the limit.
    for (int i = 0; i < 5; ++i) {
        best = std::min(best, time_dependent_ops(step, Rounds));
    }
    // With 4 lanes a run makes 262,144 x 12 x 4 = 12,582,912 lane steps; in 0.01 s that is about
    // 1.26e9 per second.
    return static_cast<double>(Rounds) * Dependent_Ops_Vectors * dependent_ops_lanes() / best;
}
#endif
