// The fit on records of known plants: round trips in both modes without and with gauge noise,
// what records with codes and two records add, the inputs it refuses, and its linear algebra.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/gauge_record.h"
#include "model/derived_values.h"
#include "study/fit/fit_curvature.h"
#include "study/fit/response_fit.h"
#include "support/model_sets.h"

using dc::fit::check_fit;
using dc::fit::Determined_Sigma;
using dc::fit::Eigen;
using dc::fit::fit_response;
using dc::fit::FitCombination;
using dc::fit::FitOptions;
using dc::fit::FitProfile;
using dc::fit::FitResult;
using dc::fit::Matrix;
using dc::fit::Quadratic;
using dc::fit::quadratic_fit;
using dc::fit::RecordFit;
using dc::fit::ResponseRecord;
using dc::fit::symmetric_eigen;

using dc::study::apply_field_settings;
using dc::study::BatchEngine;
using dc::study::FieldSetting;

using dc::model::Field;
using dc::model::ProcessState;

namespace {

// The benchmark set is the true plant (deviations 2/-3/4); the settings the fit starts from hold
// 0 for the two deviations it fits and the speed deviation as the line's data sheet has it (it
// is held: the output deviation alone carries the ratio).
std::unique_ptr<ProcessState> fit_start(bool mode_q)
{
    auto base = bench_plant(mode_q);
    base->D_Int_Err = 0;
    base->Power_Q_Max_Err = 0;
    return base;
}

BatchEngine& engine()
{
    static BatchEngine shared;
    return shared;
}

// The fitted plant's response against `reference` at every step 1..n-1: RMS and the largest.
struct Difference {
    double rms = 0;
    double largest = 0;
};
Difference difference(const std::vector<double>& fitted, const std::vector<double>& reference)
{
    Difference d;
    for (size_t s = 1; s < fitted.size(); ++s) {
        const double e = fitted[s] - reference[s];
        d.rms += e * e;
        d.largest = std::max(d.largest, std::fabs(e));
    }
    d.rms = std::sqrt(d.rms / static_cast<double>(fitted.size() - 1));
    return d;
}

// Noise draws per case: the 10, of which 8 must be covered and 9 report the ratio; the
// sanitizer builds, many times slower, take 2 and allow one miss each.
#ifdef DC_FIT_FEW_CASES
constexpr unsigned Draws = 2;
constexpr unsigned Allowed_Misses = 1;
constexpr unsigned Allowed_Ratio_Misses = 1;
#else
constexpr unsigned Draws = 10;
constexpr unsigned Allowed_Misses = 2;
constexpr unsigned Allowed_Ratio_Misses = 1;
#endif

bool reported(const std::vector<Field>& fields, Field field)
{
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

const FitProfile& profile_of(const FitResult& fit, Field field)
{
    for (const FitProfile& profile : fit.profiles) {
        if (profile.field == field) {
            return profile;
        }
    }
    throw std::logic_error("no profile");
}

TEST(ResponseFit, WithoutNoiseTheFittedResponseIsWithinOneCodeStep)
{
    for (const bool mode_q : {false, true}) {
        SCOPED_TRACE(mode_q ? "Q-actuated" : "V-actuated");
        const auto base = fit_start(mode_q);
        const ResponseRecord record = gauge_record(true_response(*bench_plant(mode_q)), 0, 0, false);
        const FitResult fit = fit_response(engine(), *base, {record});
        ASSERT_EQ(fit.records.size(), 1u);
        const RecordFit& r = fit.records[0];
        // One code's diameter at the operating point, and the gauge's rounding.
        EXPECT_LE(difference(r.diameter, record.diameter).largest, r.code_step + 0.00005);
        EXPECT_LE(fit.residual_rms, r.code_step);
        EXPECT_FALSE(fit.stopped);
        // The profiles search much of the same valley: a good part of their candidates is
        // known from another task.
        EXPECT_GT(fit.computed, 0u);
        EXPECT_LT(fit.computed, fit.evaluations * 3 / 4);
        EXPECT_EQ(fit.fitted, (std::vector<Field>{Field::D_Int_Err, Field::Power_Q_Max_Err}));
        EXPECT_EQ(fit.deviations[1], -3);  // held
        // What a record of diameters cannot tell: the ratio of output to speed apart (the speed's
        // profile is flat), the inner diameter apart from that ratio (one combination of the two
        // is determined, the other not).
        EXPECT_TRUE(reported(fit.not_separated, Field::Speed_Max_Err));
        EXPECT_TRUE(reported(fit.not_separated, Field::D_Int_Err));
        EXPECT_GT(profile_of(fit, Field::Speed_Max_Err).sigma, Determined_Sigma);
        ASSERT_EQ(fit.combinations.size(), 2u);
        EXPECT_TRUE(fit.combinations[0].determined);
        EXPECT_FALSE(fit.combinations[1].determined);
        // Both fitted deviations are known well once the other is.
        for (const double sigma : fit.conditional_sigma) {
            EXPECT_LT(sigma, 1);
        }

        // Held, the inner diameter stays as the settings have it and the output carries both:
        // the response is then as close to the record as the measurement says.
        FitOptions hold;
        hold.hold_undetermined = true;
        const FitResult held = fit_response(engine(), *base, {record}, hold);
        EXPECT_EQ(held.held_undetermined, (std::vector<Field>{Field::D_Int_Err}));
        EXPECT_EQ(held.fitted, (std::vector<Field>{Field::Power_Q_Max_Err}));
        EXPECT_EQ(held.deviations[0], 0);
        EXPECT_NEAR(held.deviations[2], 5.8, 0.35);
        EXPECT_LT(held.residual_rms, 0.0005);
        EXPECT_TRUE(held.combinations.front().determined);
    }
}

struct NoiseCase {
    bool mode_q;
    double sigma;
};

class ResponseFitNoise : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(ResponseFitNoise, DrawsStayCloseAndTheIntervalsCoverTheTruth)
{
    const NoiseCase c = GetParam();
    const auto base = fit_start(c.mode_q);
    const TrueResponse truth = true_response(*bench_plant(c.mode_q));
    const std::array<double, 2> true_deviations = {2, 4};  // D_Int_Err, Power_Q_Max_Err
    unsigned covered = 0;
    unsigned ratio_reported = 0;
    unsigned weak_reported = 0;
    for (unsigned draw = 1; draw <= Draws; ++draw) {
        SCOPED_TRACE("draw " + std::to_string(draw));
        const FitResult fit = fit_response(engine(), *base, {gauge_record(truth, c.sigma, draw, false)});
        EXPECT_LE(difference(fit.records[0].diameter, truth.diameter).rms, c.sigma / 2);
        // The residuals estimate the gauge's noise.
        EXPECT_NEAR(fit.noise_sigma, c.sigma, c.sigma * 0.2);
        weak_reported += reported(fit.not_separated, Field::D_Int_Err) ? 1 : 0;
        ratio_reported += reported(fit.not_separated, Field::Speed_Max_Err) ? 1 : 0;
        ASSERT_EQ(fit.combinations.size(), 2u);
        const FitCombination& best = fit.combinations.front();
        ASSERT_TRUE(best.determined);
        EXPECT_FALSE(fit.combinations[1].determined);
        const double true_value =
            best.direction[0] * true_deviations[0] + best.direction[1] * true_deviations[1];
        covered += std::fabs(best.value - true_value) <= 1.96 * best.sigma ? 1 : 0;
    }
    EXPECT_GE(covered + Allowed_Misses, Draws);
    // The ratio case and the weakly determined inner diameter, from the profiles of each draw.
    EXPECT_GE(ratio_reported + Allowed_Ratio_Misses, Draws);
    EXPECT_GE(weak_reported + Allowed_Misses, Draws);
}

INSTANTIATE_TEST_SUITE_P(ResponseFit, ResponseFitNoise,
                         ::testing::Values(NoiseCase{false, 0.001}, NoiseCase{false, 0.005},
                                           NoiseCase{true, 0.001}, NoiseCase{true, 0.005}),
                         [](const auto& info) {
                             return std::string(info.param.mode_q ? "Q" : "V") +
                                    (info.param.sigma < 0.002 ? "_sigma_0_001" : "_sigma_0_005");
                         });

// A record with the codes, or a second one of the same plant with other gains: the determined
// combination and each deviation, given the other, are known better than from one record of
// diameters alone; with the codes the inner diameter and the output are determined apart.
TEST(ResponseFit, CodesAndASecondRecordShrinkTheUncertainty)
{
    const double sigma = 0.005;
    for (const bool mode_q : {false, true}) {
        SCOPED_TRACE(mode_q ? "Q-actuated" : "V-actuated");
        const auto base = fit_start(mode_q);
        const TrueResponse truth = true_response(*bench_plant(mode_q));
        auto other_gains = bench_plant(mode_q);
        const std::vector<FieldSetting> gains = {{Field::P_Factor, 60}, {Field::I_Factor, 30}};
        apply_field_settings(*other_gains, gains);
        ResponseRecord second = gauge_record(true_response(*other_gains), sigma, 7, false);
        second.settings = gains;

        const FitResult alone = fit_response(engine(), *base, {gauge_record(truth, sigma, 3, false)});
        const FitResult codes = fit_response(engine(), *base, {gauge_record(truth, sigma, 3, true)});
        const FitResult two = fit_response(engine(), *base, {gauge_record(truth, sigma, 3, false), second});
        for (const FitResult* fit : {&alone, &codes, &two}) {
            ASSERT_EQ(fit->combinations.size(), 2u);
            ASSERT_EQ(fit->conditional_sigma.size(), 2u);
        }
        EXPECT_LT(codes.combinations[0].sigma, alone.combinations[0].sigma / 2);
        EXPECT_LT(two.combinations[0].sigma, alone.combinations[0].sigma);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_LT(codes.conditional_sigma[i], alone.conditional_sigma[i] / 2);
            EXPECT_LT(two.conditional_sigma[i], alone.conditional_sigma[i]);
        }
        EXPECT_FALSE(reported(codes.not_separated, Field::D_Int_Err));
        EXPECT_LE(codes.sigma[0], Determined_Sigma);
        EXPECT_EQ(codes.deviations[0], 2);
        EXPECT_EQ(codes.deviations[2], 4);
        EXPECT_GT(codes.records[0].codes, 4000u);
        ASSERT_EQ(two.records.size(), 2u);
        EXPECT_NEAR(two.records[1].residual_rms, sigma, sigma * 0.2);
    }
}

TEST(ResponseFit, RefusedInputs)
{
    ResponseRecord record;
    record.diameter.assign(20, 3.6);
    record.code.assign(20, std::nan(""));
    ResponseRecord sets_deviation = record;
    sets_deviation.settings.push_back({Field::D_Int_Err, 1});
    FitOptions not_deviation;
    not_deviation.free = {Field::P_Factor};
    FitOptions held_not_free;
    held_not_free.free = {Field::D_Int_Err};
    FitOptions all_held;
    all_held.free = {Field::Speed_Max_Err};
    all_held.hold = {Field::Speed_Max_Err};
    struct Case {
        std::vector<ResponseRecord> records;
        FitOptions options;
        const char* says;
    };
    const Case cases[] = {
        {{record}, not_deviation, "P_Factor is not a plant deviation"},
        {{record}, held_not_free, "Speed_Max_Err is held but not free"},
        {{record}, all_held, "nothing to fit"},
        {{}, FitOptions{}, "no record"},
        {{record, sets_deviation}, FitOptions{}, "record 2 sets D_Int_Err"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> message = check_fit(c.records, c.options);
        ASSERT_TRUE(message.has_value()) << c.says;
        EXPECT_NE(message->find(c.says), std::string::npos) << *message;
    }
    EXPECT_FALSE(check_fit({record}, FitOptions{}).has_value());
}

TEST(ResponseFit, StopRequestEndsTheFitWithWhatItHas)
{
    const auto base = fit_start(false);
    const ResponseRecord record = gauge_record(true_response(*bench_plant(false)), 0.001, 1, false);
    std::atomic<bool> stop{true};
    FitOptions options;
    options.stop = &stop;
    const FitResult fit = fit_response(engine(), *base, {record}, options);
    EXPECT_TRUE(fit.stopped);
    EXPECT_LT(fit.evaluations, 100u);
    EXPECT_TRUE(fit.profiles.empty());
    ASSERT_EQ(fit.records.size(), 1u);  // the figures of the best point found
    ASSERT_EQ(fit.sigma.size(), 2u);
    EXPECT_TRUE(std::isinf(fit.sigma[0]));
}

TEST(FitCurvature, QuadraticAndEigenvectors)
{
    // f = 3 + x - y + 2 x^2 + 0.5 x y + 4 y^2: Hessian [[4, 0.5], [0.5, 8]].
    std::vector<std::vector<double>> offsets;
    std::vector<double> values;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            const double x = i * 0.5;
            const double y = j * 0.5;
            offsets.push_back({x, y});
            values.push_back(3 + x - y + 2 * x * x + 0.5 * x * y + 4 * y * y);
        }
    }
    const Quadratic q = quadratic_fit(offsets, values);
    ASSERT_EQ(q.hessian.size(), 2u);
    EXPECT_NEAR(q.hessian[0][0], 4, 1e-9);
    EXPECT_NEAR(q.hessian[0][1], 0.5, 1e-9);
    EXPECT_NEAR(q.hessian[1][1], 8, 1e-9);
    EXPECT_NEAR(q.scatter, 0, 1e-9);
    // Too few points for a quadratic in two dimensions.
    EXPECT_TRUE(quadratic_fit({{0, 0}, {1, 0}, {0, 1}}, {1, 2, 3}).hessian.empty());

    const Matrix a = {{4, 1, 0.5}, {1, 3, -1}, {0.5, -1, 2}};
    const Eigen e = symmetric_eigen(a);
    ASSERT_EQ(e.values.size(), 3u);
    EXPECT_LE(e.values[0], e.values[1]);
    EXPECT_LE(e.values[1], e.values[2]);
    for (size_t k = 0; k < 3; ++k) {
        for (size_t i = 0; i < 3; ++i) {
            double av = 0;
            for (size_t j = 0; j < 3; ++j) {
                av += a[i][j] * e.vectors[k][j];
            }
            EXPECT_NEAR(av, e.values[k] * e.vectors[k][i], 1e-12);
        }
    }
}

}  // namespace
