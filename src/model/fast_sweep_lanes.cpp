// Compiled once per SIMD target (foreach_target); the processor picks the best at run time.
// Only exactly rounded operations are used (add, subtract, multiply, divide, square root,
// ordered comparisons and selections), never a fused multiply-add or an approximation, so a
// lane computes the same bits as the scalar code of the straightforward sweep.
#include "model/fast_sweep_lanes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include <hwy/aligned_allocator.h>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "model/fast_sweep_lanes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace dc::model::dc_sweep {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Independent vectors per thread: enough chains in flight to keep the divider and the square
// root unit busy while each chain waits for its own results, and no more, so that a thread
// holds few set indexes at a time and the threads end together. Measured with model_bench on
// AVX2: 3 against 2 to 6 on one thread, and against 4 and 5 on 2, 4 and 15 threads; no slower
// anywhere, faster on several threads. AVX-512's vectors are twice as wide.
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
constexpr size_t Vectors_Per_Thread = 2;
#else
constexpr size_t Vectors_Per_Thread = 3;
#endif
// Lanes a thread keeps on its stack. The lane count comes from the vector type at run time
// (scalable vectors have no fixed width); fewer vectors are used where they would not fit, and
// only a vector wider than this, which no processor of today has, takes its lanes from the heap.
constexpr size_t Stack_Lanes = 64;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

// round_half_up: integer part toward zero and fraction of the modf split; n + 1 when the
// fraction is at least 0.5. An infinite value has a NaN fraction here and a zero one in modf;
// both fail the test, so it stays. NaN stays NaN.
HWY_INLINE V RoundHalfUp(D d, V x)
{
    const V n = hn::Trunc(x);
    const V f = hn::Sub(x, n);
    return hn::IfThenElse(hn::Ge(f, hn::Set(d, 0.5)), hn::Add(n, hn::Set(d, 1.0)), n);
}

// applied_code: rounded, then < 1 becomes 1, otherwise > 4095 becomes 4095; NaN passes.
HWY_INLINE V AppliedCode(D d, V temp)
{
    const V t = RoundHalfUp(d, temp);
    const V one = hn::Set(d, 1.0);
    const V full = hn::Set(d, static_cast<double>(Full_Scale));
    return hn::IfThenElse(hn::Lt(t, one), one, hn::IfThenElse(hn::Gt(t, full), full, t));
}

// if (x > limit) limit; else if (x < negative_limit) negative_limit; else x.
HWY_INLINE V ClampLikeController(V x, V limit, V negative_limit)
{
    return hn::IfThenElse(hn::Gt(x, limit), limit,
                          hn::IfThenElse(hn::Lt(x, negative_limit), negative_limit, x));
}

// The quantities of a lane. Vector v of a thread keeps one block of every quantity for its N
// lanes, so each load and store of the stepping loop is at a fixed offset from the block.
enum Quantity : size_t {
    Temp,  // temp_1_pid
    Sum,   // sumError
    Last,  // lastProcessValue
    Lo,
    Hi,
    Step,
    Base,  // Limit_Out
    G,
    K1,
    Dend,
    Active,  // all bits set while the lane holds a set index
    // The plant's diameter at the two codes last computed (a lane mostly alternates between a
    // few codes); a code of NaN matches nothing.
    Code_A,
    Diameter_A,
    Code_B,
    Diameter_B,
    // Written only for a vector in which a lane finished.
    Output,
    Saturated,
    Finished,
    Quantities
};

// The lanes' state. The lanes in use are always the first ones, so a thread steps only the
// vectors that hold set indexes when the sweep runs out of them.
class LaneState {
public:
    LaneState(double* values, int* k) : values_(values), k_(k) {}

    // Lanes per vector: fixed on most targets, known only at run time on scalable ones.
    static size_t N() { return hn::Lanes(D()); }
    double* block(size_t v) const { return values_ + v * Quantities * N(); }
    double& at(Quantity q, size_t j) const { return values_[((j / N()) * Quantities + q) * N() + j % N()]; }
    int& k(size_t j) const { return k_[j]; }

private:
    double* values_;
    int* k_;
};

bool HasBits(double mask_lane)
{
    uint64_t bits;
    std::memcpy(&bits, &mask_lane, sizeof bits);
    return bits != 0;
}

double AllBits()
{
    const uint64_t bits = ~uint64_t{0};
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Hands set indexes to lanes in the order the claims deliver them.
class SeedFeed {
public:
    SeedFeed(const SweepJob& job, int claim_size) : job_(job), claim_size_(claim_size) {}

    bool next(SweepLaneSeed& seed)
    {
        while (position_ == batch_.count) {
            if (exhausted_ || !job_.claim(job_, batch_, claim_size_)) {
                exhausted_ = true;
                return false;
            }
            position_ = 0;
        }
        seed = batch_.seeds[position_++];
        return true;
    }

private:
    const SweepJob& job_;
    const int claim_size_;
    SweepSeedBatch batch_;
    int position_ = 0;
    bool exhausted_ = false;
};

// Puts the next set index into lane j, as the sweep's reset does; false when none is left.
bool FillLane(const SweepJob& job, SeedFeed& feed, const LaneState& s, size_t j)
{
    SweepLaneSeed seed;
    if (!feed.next(seed)) {
        return false;
    }
    s.k(j) = seed.k;
    s.at(Base, j) = seed.base_code;
    s.at(Temp, j) = seed.base_code;
    s.at(G, j) = seed.g;
    s.at(K1, j) = seed.Koeff_1;
    s.at(Dend, j) = seed.D_End;
    s.at(Sum, j) = job.in.s0;
    s.at(Last, j) = job.in.D_Ext_Last;
    s.at(Lo, j) = 0;
    s.at(Hi, j) = 0;
    s.at(Step, j) = 0;
    s.at(Active, j) = AllBits();
    s.at(Finished, j) = 0;
    s.at(Code_A, j) = s.at(Code_B, j) = std::numeric_limits<double>::quiet_NaN();
    return true;
}

// An idle lane: its arithmetic stays harmless and it never reports.
void ClearLane(const LaneState& s, size_t j)
{
    s.k(j) = 0;
    for (const Quantity q : {Base, Temp, G, K1, Dend}) {
        s.at(q, j) = 1;
    }
    for (const Quantity q : {Sum, Last, Lo, Hi, Step, Active, Finished}) {
        s.at(q, j) = 0;
    }
    s.at(Code_A, j) = s.at(Code_B, j) = std::numeric_limits<double>::quiet_NaN();
}

void MoveLane(const LaneState& s, size_t from, size_t to)
{
    s.k(to) = s.k(from);
    for (size_t q = 0; q < Quantities; ++q) {
        s.at(static_cast<Quantity>(q), to) = s.at(static_cast<Quantity>(q), from);
    }
    ClearLane(s, from);
}

// Stores the result of every finished lane of vector v and gives the lane the next set index;
// when none is left, the last lane in use moves into the gap.
void SettleFinishedLanes(const SweepJob& job, SeedFeed& feed, const LaneState& s, size_t v,
                         size_t& lanes_in_use)
{
    const size_t N = LaneState::N();
    const size_t o = v * N;
    for (size_t j = o; j < o + N && j < lanes_in_use; ++j) {
        while (j < lanes_in_use && HasBits(s.at(Finished, j))) {
            const int k = s.k(j);
            job.amplitude[k] = HasBits(s.at(Saturated, j)) ? -1.0 : s.at(Hi, j) - s.at(Lo, j);
            job.last_output[k] = s.at(Output, j);
            if (FillLane(job, feed, s, j)) {
                break;
            }
            const size_t last = --lanes_in_use;
            if (last == j) {
                ClearLane(s, j);
                break;
            }
            // A lane of a later vector has not been stepped in this round: nothing to settle.
            if (last >= o + N) {
                s.at(Finished, last) = 0;
            }
            MoveLane(s, last, j);
        }
    }
}

template <bool Mode_Q>
void RunLanes(const SweepJob& job)
{
    const D d;
    const size_t N = hn::Lanes(d);
    const size_t vectors = std::max<size_t>(1, std::min(Vectors_Per_Thread, Stack_Lanes / N));
    const size_t lane_count = N * vectors;

    HWY_ALIGN double stack_values[Stack_Lanes * Quantities];
    int stack_k[Stack_Lanes];
    hwy::AlignedFreeUniquePtr<double[]> heap_values;
    std::unique_ptr<int[]> heap_k;
    if (lane_count > Stack_Lanes) {
        heap_values = hwy::AllocateAligned<double>(lane_count * Quantities);
        heap_k.reset(new int[lane_count]);
    }
    const LaneState s(heap_values ? heap_values.get() : stack_values, heap_k ? heap_k.get() : stack_k);

    const ComputationInputs& in = job.in;
    const V zero = hn::Zero(d);
    const V one = hn::Set(d, 1.0);
    const V full = hn::Set(d, static_cast<double>(Full_Scale));
    const V pi = hn::Set(d, 3.141592653589793);
    const V two_thousand = hn::Set(d, 2000.0);
    const V noise_start = hn::Set(d, 1024.0);
    const V last_step = hn::Set(d, 2047.0);
    const V set_point = hn::Set(d, in.D_Ext);
    const V f1_speed = hn::Set(d, in.f1_Speed_Max);
    const V f1_power = hn::Set(d, in.f1_Power_Q_Max);
    const V inner_area = hn::Set(d, in.inner_area);
    const V koeff_0 = hn::Set(d, in.Koeff_0);
    const V p_factor = hn::Set(d, in.P_Factor);
    const V i_factor = hn::Set(d, in.I_Factor);
    const V d_factor = hn::Set(d, in.D_Factor);
    const V max_error = hn::Set(d, in.maxError);
    const V negative_max_error = hn::Set(d, -in.maxError);
    const V max_sum = hn::Set(d, in.maxSumError);
    const V negative_max_sum = hn::Set(d, -in.maxSumError);
    const bool use_p = in.P_Factor != 0;
    const bool use_i = in.I_Factor != 0;

    SeedFeed feed(job, static_cast<int>(std::min<size_t>(lane_count, Seed_Batch_Capacity)));
    size_t lanes_in_use = 0;
    while (lanes_in_use < lane_count && FillLane(job, feed, s, lanes_in_use)) {
        ++lanes_in_use;
    }
    for (size_t j = lanes_in_use; j < lane_count; ++j) {
        ClearLane(s, j);
    }

    while (lanes_in_use > 0) {
        for (size_t v = 0; v * N < lanes_in_use; ++v) {
            double* const b = s.block(v);
            const V base = hn::Load(d, b + Base * N);
            const V step = hn::Add(hn::Load(d, b + Step * N), one);

            // The plant at the applied code.
            const V t = AppliedCode(d, hn::Load(d, b + Temp * N));
            // The plant: its diameter depends on nothing but the code and the lane's g, so a
            // code met again gives the bits computed for it before; only a vector with a new
            // code in some lane computes the formula again.
            const V code_a = hn::Load(d, b + Code_A * N);
            const V code_b = hn::Load(d, b + Code_B * N);
            const M at_a = hn::Eq(t, code_a);
            const M known = hn::Or(at_a, hn::Eq(t, code_b));
            V dia;
            if (HWY_LIKELY(hn::AllTrue(d, known))) {
                dia = hn::IfThenElse(at_a, hn::Load(d, b + Diameter_A * N), hn::Load(d, b + Diameter_B * N));
            } else {
                const V g = hn::Load(d, b + G * N);
                V area;
                if (!Mode_Q) {
                    area = hn::Div(g, hn::Mul(t, f1_speed));
                } else {
                    area = hn::Div(hn::Mul(t, f1_power), g);
                }
                dia = hn::Mul(hn::Sqrt(hn::Div(hn::Add(area, inner_area), pi)), two_thousand);
                // A new code replaces the older of the two.
                const V dia_a = hn::Load(d, b + Diameter_A * N);
                hn::Store(hn::IfThenElse(known, code_b, code_a), d, b + Code_B * N);
                hn::Store(hn::IfThenElse(known, hn::Load(d, b + Diameter_B * N), dia_a), d,
                          b + Diameter_B * N);
                hn::Store(hn::IfThenElse(known, code_a, t), d, b + Code_A * N);
                hn::Store(hn::IfThenElse(known, dia_a, dia), d, b + Diameter_A * N);
            }

            // Noise over steps 1024..2047: both start at step 1024's diameter; a later one
            // replaces only when strictly smaller or larger. What the lane holds before is
            // overwritten at step 1024.
            const M first = hn::Eq(step, noise_start);
            const V lo = hn::Load(d, b + Lo * N);
            const V hi = hn::Load(d, b + Hi * N);
            hn::Store(hn::IfThenElse(hn::Or(first, hn::Lt(dia, lo)), dia, lo), d, b + Lo * N);
            hn::Store(hn::IfThenElse(hn::Or(first, hn::Gt(dia, hi)), dia, hi), d, b + Hi * N);

            // The controller (its base-code guard passed: such lanes only get here).
            V e = Mode_Q ? hn::Sub(set_point, dia) : hn::Sub(dia, set_point);
            V p = zero;
            if (use_p) {
                e = ClampLikeController(e, max_error, negative_max_error);
                p = hn::Mul(p_factor, e);
            }
            V i = zero;
            if (use_i) {
                V sum = hn::Add(hn::Load(d, b + Sum * N), e);
                sum = ClampLikeController(sum, max_sum, negative_max_sum);
                hn::Store(sum, d, b + Sum * N);
                i = hn::Mul(i_factor, sum);
            }
            const V last = hn::Load(d, b + Last * N);
            const V deriv =
                Mode_Q ? hn::Mul(hn::Sub(last, dia), d_factor) : hn::Mul(hn::Sub(dia, last), d_factor);
            hn::Store(dia, d, b + Last * N);

            V u = hn::Add(hn::Add(deriv, i), p);
            V c = hn::Add(base, u);
            const M below = hn::Lt(c, zero);
            const M above = hn::Gt(c, full);
            u = hn::IfThenElse(below, hn::Sub(u, c), hn::IfThenElse(above, hn::Sub(u, hn::Sub(c, full)), u));
            c = hn::IfThenElse(below, zero, hn::IfThenElse(above, full, c));
            const M saturated = hn::Or(below, above);

            const V dend = hn::Load(d, b + Dend * N);
            const V k1 = hn::Load(d, b + K1 * N);
            V scheduled;
            if (!Mode_Q) {
                c = hn::IfThenElse(hn::Eq(c, zero), one, c);
                scheduled = hn::Add(hn::Div(k1, c), koeff_0);
            } else {
                scheduled = hn::Add(hn::Mul(k1, c), koeff_0);
            }
            V y = hn::Mul(hn::Div(dend, hn::Sqrt(scheduled)), u);
            y = hn::IfThenElse(hn::Eq(dend, zero), zero, y);

            hn::Store(hn::Add(y, base), d, b + Temp * N);
            hn::Store(step, d, b + Step * N);

            const M active = hn::MaskFromVec(hn::Load(d, b + Active * N));
            const M finished = hn::And(active, hn::Or(saturated, hn::Eq(step, last_step)));
            if (HWY_UNLIKELY(!hn::AllFalse(d, finished))) {
                hn::Store(y, d, b + Output * N);
                hn::Store(hn::VecFromMask(d, saturated), d, b + Saturated * N);
                hn::Store(hn::VecFromMask(d, finished), d, b + Finished * N);
                SettleFinishedLanes(job, feed, s, v, lanes_in_use);
            }
        }
    }
}

// The target this copy of the kernel was compiled for.
int64_t CompiledTarget() { return HWY_TARGET; }

void RunSweepLanes(const SweepJob& job)
{
    if (job.in.mode_q) {
        RunLanes<true>(job);
    } else {
        RunLanes<false>(job);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace dc::model::dc_sweep
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace dc::model {
namespace dc_sweep {
HWY_EXPORT(RunSweepLanes);
HWY_EXPORT(CompiledTarget);

void RunSweepLanesOnBestTarget(const SweepJob& job) { HWY_DYNAMIC_DISPATCH(RunSweepLanes)(job); }
int64_t BestTarget() { return HWY_DYNAMIC_DISPATCH(CompiledTarget)(); }
}  // namespace dc_sweep

void run_sweep_lanes(const SweepJob& job) { dc_sweep::RunSweepLanesOnBestTarget(job); }
int64_t sweep_lanes_target() { return dc_sweep::BestTarget(); }

}  // namespace dc::model
#endif
