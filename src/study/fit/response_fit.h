#pragma once
// The fit of the plant to recorded responses: the deviations D_Int_Err, Speed_Max_Err and
// Power_Q_Max_Err (one decimal within their boxes' -25..25, as the boxes hold them) for which the
// simulated time response comes closest to the records, and what the records determine of them.
//
// Objective: over all records, the sum of the squared differences between the recorded and the
// simulated diameter at steps 1 .. n-1 (step 0 is the carried diameter of the settings, not the
// plant's), plus, where a record has codes and use_codes is set, the squared difference of the
// codes times the diameter of one code at the record's operating point (code_step), times
// Code_Weight: a code off by one weighs as much as a diameter off by one code's step.
//
// Search, on the batch engine (each candidate one time response per record, on one worker):
// 1. global: NLopt's DIRECT-L on each of a fixed set of sub-boxes of the fitted deviations'
//    box, one sub-box per task (the objective is piecewise constant: the actuator takes whole
//    codes, so a method without gradients that samples the whole box);
// 2. local: NLopt's Sbplx from the best sub-boxes' results, one start per task, each followed
//    by a descent over the one-decimal grid's neighbours;
// 3. profiles: for each free deviation (the held ones too), at every Profile_Step of the box,
//    the least objective over the other fitted deviations, searched across the valley of the
//    objective (one value per task). A profile follows that valley however long it is, so its
//    best point becomes the fit where it is better; a grid descent ends the search.
// The tasks do not depend on one another's results within a stage and each has its own budget,
// so the result is the same on any number of cores.
//
// What is determined, from the profiles. A profile's parabola through its points within
// Profile_Window of the lowest one (widened while it does not rise significantly; the lowest
// point left out, and the points where a searched deviation had to stop at the box's edge)
// gives the deviation's standard deviation sqrt(2 (s^2 + scatter) / h): h its second
// derivative, s^2 the residual variance of the diameters, and the scatter of the profile about
// the parabola, since the jumps between whole codes place a deviation no better than where the
// rise exceeds them. A fitted deviation takes it from its profile on the grid near the best
// point (Fine_Profile_Reach each side), else from the one over the box; the conditional one
// from a scan along it alone. A free deviation whose standard deviation exceeds
// Determined_Sigma (or whose profile never rises significantly) is not determined separately;
// its profile's slopes say which fitted deviations move with it. The fitted deviations'
// correlations come from how each moves along the other's profile; the eigenvectors of their
// covariance are the combinations the records determine, each with its standard deviation.
// With hold_undetermined, the fitted deviations not determined (all but the last of them in
// field order) are held at the settings' values and the others fitted again.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/parameter_fields.h"
#include "model/process_state.h"
#include "study/batch_engine.h"
#include "study/fit/response_record.h"

namespace dc::fit {

inline constexpr std::array<dc::model::Field, 3> Deviation_Fields = {
    dc::model::Field::D_Int_Err, dc::model::Field::Speed_Max_Err, dc::model::Field::Power_Q_Max_Err};
inline constexpr double Code_Weight = 1.0;
// The profiles' spacing, percentage points, and the points each side of the lowest one that
// its parabola takes.
inline constexpr double Profile_Step = 1.0;
inline constexpr int Profile_Window = 6;
// A combination is determined when its 95 % interval (two standard deviations) stays within
// 5 percentage points, a tenth of the box's range.
inline constexpr double Determined_Sigma = 2.5;
// Candidates of the global and the local stage; each costs one time response per record. The
// profiles (51 points per free deviation, 41 per fitted one near the best point) take about
// ten times as many again: some 46,000 candidates in all for two fitted deviations.
inline constexpr size_t Default_Fit_Budget = 4000;
// Near the best point the fitted deviations' profiles are taken again on the grid itself, this
// far each side, for their standard deviations.
inline constexpr double Fine_Profile_Reach = 2.0;

struct FitOptions {
    std::vector<dc::model::Field> free = {dc::model::Field::D_Int_Err, dc::model::Field::Speed_Max_Err,
                                          dc::model::Field::Power_Q_Max_Err};
    // Among the free, those kept at the settings' value in the fit (they still take part in the
    // analysis). By default the speed deviation: it acts on the diameter only through the ratio
    // of output to speed, so the output deviation alone carries that ratio.
    std::vector<dc::model::Field> hold = {dc::model::Field::Speed_Max_Err};
    bool use_codes = true;
    // Hold, and fit again without them, the fitted deviations that the records do not determine
    // (all but the last in field order of those whose profiles are flat).
    bool hold_undetermined = false;
    size_t budget = Default_Fit_Budget;
    std::chrono::duration<double> time_limit{0};  // 0: none
    const std::atomic<bool>* stop = nullptr;
};

// A record at the fitted plant.
struct RecordFit {
    size_t diameters = 0;  // steps compared, 1 .. n-1
    size_t codes = 0;      // codes compared
    double residual_rms = 0;
    double largest_residual = 0;  // recorded - simulated, the largest in magnitude
    size_t largest_step = 0;
    double code_rms = 0;  // in codes; 0 without codes
    size_t code_mismatches = 0;
    double code_step = 0;          // mm, one code at the operating point, at the settings' plant
    std::vector<double> diameter;  // the fitted plant's response, steps 0 .. n-1
    std::vector<double> code;      // its codes (NaN at step 0)
};

// The objective along one deviation, the fitted others at their best for each value.
struct FitProfile {
    dc::model::Field field;
    std::vector<double> values;             // the deviation, ascending
    std::vector<double> objective;          // mm^2, the least at each value
    std::vector<std::array<double, 3>> at;  // all three deviations where it was found
    double best = 0;                        // the value of the lowest point
    double sigma = 0;                       // infinite where the profile is flat
    std::array<double, 3> slopes{};         // how each deviation moves with this one there
    std::array<bool, 3> moved{};            // the deviations searched at each value
};

struct FitCombination {
    std::vector<double> direction;  // over FitResult::fitted, unit length, largest component > 0
    double value = 0;               // direction . the fitted deviations
    double sigma = 0;               // standard deviation
    bool determined = false;
};

struct FitResult {
    std::vector<dc::model::Field> fitted;             // the free less the held, in field order
    std::vector<dc::model::Field> held_undetermined;  // fitted at first, then held: their profiles were flat
    std::vector<dc::model::Field> analysed;           // the free, in field order
    std::array<double, 3> deviations{};  // D_Int_Err, Speed_Max_Err, Power_Q_Max_Err as fitted or kept
    std::array<double, 3> start{};       // as in the settings
    std::vector<double> sigma;           // per fitted; infinite where not determined
    // Per fitted, with the other fitted deviations kept at their fitted values: how well the
    // records determine it once the others are known.
    std::vector<double> conditional_sigma;
    std::vector<std::vector<double>> correlation;  // fitted x fitted; NaN where a sigma is infinite
    std::vector<std::vector<double>> covariance;   // fitted x fitted; infinite or NaN where undetermined
    std::vector<FitCombination> combinations;      // over the fitted, best determined first
    std::vector<FitProfile> profiles;              // one per analysed deviation, at the first fit
    std::vector<FitProfile> fine_profiles;         // one per fitted deviation, on the grid near the best
    std::vector<dc::model::Field>
        not_separated;            // analysed deviations not determined separately, in field order
    std::vector<double> margins;  // per fitted: 2 sigma rounded up to one decimal; NaN where infinite

    double objective = 0;
    double noise_sigma = 0;  // s, mm: the residuals' standard deviation (diameters)
    double residual_rms = 0;
    double largest_residual = 0;
    size_t largest_record = 0;
    size_t largest_step = 0;
    std::vector<RecordFit> records;

    size_t evaluations = 0;  // candidates evaluated
    size_t computed = 0;     // of them, those simulated (the others another task had simulated)
    bool stopped = false;    // a stop request or the time limit cut the search short
    double seconds = 0;
};

// What is wrong with the inputs, or nothing: a free field that is not a deviation, a held one
// that is not free, nothing left to fit, no record, a record that sets a deviation (the plant is
// the same in every record; the settings file holds where it starts).
std::optional<std::string> check_fit(const std::vector<ResponseRecord>& records, const FitOptions& options);

// Fits `records`, each taken under `base` (a loaded settings file) with its own "# set" changes.
// The inputs must pass check_fit.
FitResult fit_response(dc::study::BatchEngine& engine, const dc::model::ProcessState& base,
                       const std::vector<ResponseRecord>& records, const FitOptions& options = {});

}  // namespace dc::fit
