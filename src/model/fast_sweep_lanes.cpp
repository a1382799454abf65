// Compiled once per SIMD target (foreach_target); the processor picks the best at run time.
// Only exactly rounded operations are used (add, subtract, multiply, divide, square root,
// ordered comparisons and selections), never a fused multiply-add or an approximation, so a
// lane computes the same bits as the scalar code of the straightforward sweep.
#include "model/fast_sweep_lanes.h"

#include <cstddef>
#include <cstring>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "model/fast_sweep_lanes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace dc_sweep {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Independent vectors per thread: enough chains in flight to keep the divider and the square
// root unit busy while each chain waits for its own results, and no more, so that a thread
// holds few set indexes at a time and the threads end together.
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
constexpr size_t Vectors_Per_Thread = 2;
#elif HWY_TARGET == HWY_SCALAR
constexpr size_t Vectors_Per_Thread = 3;
#else
constexpr size_t Vectors_Per_Thread = 4;
#endif
constexpr size_t Max_Lanes = Vectors_Per_Thread * HWY_LANES(double);
static_assert(Max_Lanes <= Seed_Batch_Capacity, "a claim must be able to fill every lane");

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
    const V full = hn::Set(d, 4095.0);
    return hn::IfThenElse(hn::Lt(t, one), one, hn::IfThenElse(hn::Gt(t, full), full, t));
}

// if (x > limit) limit; else if (x < negative_limit) negative_limit; else x.
HWY_INLINE V ClampLikeController(V x, V limit, V negative_limit)
{
    return hn::IfThenElse(hn::Gt(x, limit), limit,
                          hn::IfThenElse(hn::Lt(x, negative_limit), negative_limit, x));
}

// The lanes' state, one array per quantity so that vector v is the slice [v * N, v * N + N).
// The lanes in use are always the first ones, so a thread steps only the vectors that hold
// set indexes when the sweep runs out of them.
struct LaneState {
    HWY_ALIGN double temp[Max_Lanes];  // temp_1_pid
    HWY_ALIGN double sum[Max_Lanes];   // sumError
    HWY_ALIGN double last[Max_Lanes];  // lastProcessValue
    HWY_ALIGN double lo[Max_Lanes];
    HWY_ALIGN double hi[Max_Lanes];
    HWY_ALIGN double step[Max_Lanes];
    HWY_ALIGN double base[Max_Lanes];  // Limit_Out
    HWY_ALIGN double g[Max_Lanes];
    HWY_ALIGN double k1[Max_Lanes];
    HWY_ALIGN double dend[Max_Lanes];
    HWY_ALIGN double active[Max_Lanes];  // all bits set while the lane holds a set index
    // Written only for a vector in which a lane finished.
    HWY_ALIGN double output[Max_Lanes];
    HWY_ALIGN double saturated[Max_Lanes];
    HWY_ALIGN double finished[Max_Lanes];
    int k[Max_Lanes];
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
bool FillLane(const SweepJob& job, SeedFeed& feed, LaneState& s, size_t j)
{
    SweepLaneSeed seed;
    if (!feed.next(seed)) {
        return false;
    }
    s.k[j] = seed.k;
    s.base[j] = seed.base_code;
    s.temp[j] = seed.base_code;
    s.g[j] = seed.g;
    s.k1[j] = seed.Koeff_1;
    s.dend[j] = seed.D_End;
    s.sum[j] = job.s0;
    s.last[j] = job.D_Ext_Last;
    s.lo[j] = 0;
    s.hi[j] = 0;
    s.step[j] = 0;
    s.active[j] = AllBits();
    s.finished[j] = 0;
    return true;
}

// An idle lane: its arithmetic stays harmless and it never reports.
void ClearLane(LaneState& s, size_t j)
{
    s.k[j] = 0;
    s.base[j] = s.temp[j] = s.g[j] = s.k1[j] = s.dend[j] = 1;
    s.sum[j] = s.last[j] = s.lo[j] = s.hi[j] = s.step[j] = 0;
    s.active[j] = 0;
    s.finished[j] = 0;
}

void MoveLane(LaneState& s, size_t from, size_t to)
{
    s.k[to] = s.k[from];
    s.temp[to] = s.temp[from];
    s.sum[to] = s.sum[from];
    s.last[to] = s.last[from];
    s.lo[to] = s.lo[from];
    s.hi[to] = s.hi[from];
    s.step[to] = s.step[from];
    s.base[to] = s.base[from];
    s.g[to] = s.g[from];
    s.k1[to] = s.k1[from];
    s.dend[to] = s.dend[from];
    s.active[to] = s.active[from];
    s.output[to] = s.output[from];
    s.saturated[to] = s.saturated[from];
    s.finished[to] = s.finished[from];
    ClearLane(s, from);
}

// Stores the result of every finished lane of the vector [o, o + N) and gives the lane the next
// set index; when none is left, the last lane in use moves into the gap.
void SettleFinishedLanes(const SweepJob& job, SeedFeed& feed, LaneState& s, size_t o, size_t N,
                         size_t& lanes_in_use)
{
    for (size_t j = o; j < o + N && j < lanes_in_use; ++j) {
        while (j < lanes_in_use && HasBits(s.finished[j])) {
            const int k = s.k[j];
            job.amplitude[k] = HasBits(s.saturated[j]) ? -1.0 : s.hi[j] - s.lo[j];
            job.last_output[k] = s.output[j];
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
                s.finished[last] = 0;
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
    const size_t lane_count = N * Vectors_Per_Thread;

    const V zero = hn::Zero(d);
    const V one = hn::Set(d, 1.0);
    const V full = hn::Set(d, 4095.0);
    const V pi = hn::Set(d, 3.141592653589793);
    const V two_thousand = hn::Set(d, 2000.0);
    const V noise_start = hn::Set(d, 1024.0);
    const V last_step = hn::Set(d, 2047.0);
    const V set_point = hn::Set(d, job.D_Ext);
    const V f1_speed = hn::Set(d, job.f1_Speed_Max);
    const V f1_power = hn::Set(d, job.f1_Power_Q_Max);
    const V inner_area = hn::Set(d, job.inner_area);
    const V koeff_0 = hn::Set(d, job.Koeff_0);
    const V p_factor = hn::Set(d, job.P_Factor);
    const V i_factor = hn::Set(d, job.I_Factor);
    const V d_factor = hn::Set(d, job.D_Factor);
    const V max_error = hn::Set(d, job.maxError);
    const V negative_max_error = hn::Set(d, -job.maxError);
    const V max_sum = hn::Set(d, job.maxSumError);
    const V negative_max_sum = hn::Set(d, -job.maxSumError);
    const bool use_p = job.P_Factor != 0;
    const bool use_i = job.I_Factor != 0;

    LaneState s;
    SeedFeed feed(job, static_cast<int>(lane_count));
    size_t lanes_in_use = 0;
    while (lanes_in_use < lane_count && FillLane(job, feed, s, lanes_in_use)) {
        ++lanes_in_use;
    }
    for (size_t j = lanes_in_use; j < lane_count; ++j) {
        ClearLane(s, j);
    }

    while (lanes_in_use > 0) {
        for (size_t o = 0; o < lanes_in_use; o += N) {
            const V base = hn::Load(d, s.base + o);
            const V step = hn::Add(hn::Load(d, s.step + o), one);

            // The plant at the applied code.
            const V t = AppliedCode(d, hn::Load(d, s.temp + o));
            const V g = hn::Load(d, s.g + o);
            V area;
            if (!Mode_Q) {
                area = hn::Div(g, hn::Mul(t, f1_speed));
            } else {
                area = hn::Div(hn::Mul(t, f1_power), g);
            }
            const V dia = hn::Mul(hn::Sqrt(hn::Div(hn::Add(area, inner_area), pi)), two_thousand);

            // Noise over steps 1024..2047: both start at step 1024's diameter; a later one
            // replaces only when strictly smaller or larger. What the lane holds before is
            // overwritten at step 1024.
            const M first = hn::Eq(step, noise_start);
            const V lo = hn::Load(d, s.lo + o);
            const V hi = hn::Load(d, s.hi + o);
            hn::Store(hn::IfThenElse(hn::Or(first, hn::Lt(dia, lo)), dia, lo), d, s.lo + o);
            hn::Store(hn::IfThenElse(hn::Or(first, hn::Gt(dia, hi)), dia, hi), d, s.hi + o);

            // The controller (its base-code guard passed: such lanes only get here).
            V e = Mode_Q ? hn::Sub(set_point, dia) : hn::Sub(dia, set_point);
            V p = zero;
            if (use_p) {
                e = ClampLikeController(e, max_error, negative_max_error);
                p = hn::Mul(p_factor, e);
            }
            V i = zero;
            if (use_i) {
                V sum = hn::Add(hn::Load(d, s.sum + o), e);
                sum = ClampLikeController(sum, max_sum, negative_max_sum);
                hn::Store(sum, d, s.sum + o);
                i = hn::Mul(i_factor, sum);
            }
            const V last = hn::Load(d, s.last + o);
            const V deriv = Mode_Q ? hn::Mul(hn::Sub(last, dia), d_factor)
                                   : hn::Mul(hn::Sub(dia, last), d_factor);
            hn::Store(dia, d, s.last + o);

            V u = hn::Add(hn::Add(deriv, i), p);
            V c = hn::Add(base, u);
            const M below = hn::Lt(c, zero);
            const M above = hn::Gt(c, full);
            u = hn::IfThenElse(below, hn::Sub(u, c),
                               hn::IfThenElse(above, hn::Sub(u, hn::Sub(c, full)), u));
            c = hn::IfThenElse(below, zero, hn::IfThenElse(above, full, c));
            const M saturated = hn::Or(below, above);

            const V dend = hn::Load(d, s.dend + o);
            const V k1 = hn::Load(d, s.k1 + o);
            V scheduled;
            if (!Mode_Q) {
                c = hn::IfThenElse(hn::Eq(c, zero), one, c);
                scheduled = hn::Add(hn::Div(k1, c), koeff_0);
            } else {
                scheduled = hn::Add(hn::Mul(k1, c), koeff_0);
            }
            V y = hn::Mul(hn::Div(dend, hn::Sqrt(scheduled)), u);
            y = hn::IfThenElse(hn::Eq(dend, zero), zero, y);

            hn::Store(hn::Add(y, base), d, s.temp + o);
            hn::Store(step, d, s.step + o);

            const M active = hn::MaskFromVec(hn::Load(d, s.active + o));
            const M finished = hn::And(active, hn::Or(saturated, hn::Eq(step, last_step)));
            if (HWY_UNLIKELY(!hn::AllFalse(d, finished))) {
                hn::Store(y, d, s.output + o);
                hn::Store(hn::VecFromMask(d, saturated), d, s.saturated + o);
                hn::Store(hn::VecFromMask(d, finished), d, s.finished + o);
                SettleFinishedLanes(job, feed, s, o, N, lanes_in_use);
            }
        }
    }
}

void RunSweepLanes(const SweepJob& job)
{
    if (job.mode_q) {
        RunLanes<true>(job);
    } else {
        RunLanes<false>(job);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace dc_sweep
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace dc_sweep {
HWY_EXPORT(RunSweepLanes);
}  // namespace dc_sweep

void run_sweep_lanes(const SweepJob& job) { HWY_DYNAMIC_DISPATCH(dc_sweep::RunSweepLanes)(job); }
#endif
