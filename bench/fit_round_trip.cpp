// The round trips of the fit on the benchmark sets (true deviations 2/-3/4; the settings hold 0
// for the inner diameter's and the output's, the speed's as the true one and held): per mode and
// gauge noise, over 10 seeded draws, the fitted deviations, the determined combination with its
// reported standard deviation against its true value (and how many 95 % intervals cover it),
// each deviation's standard deviation alone and given the other, the RMS distance of the fitted
// response from the true one, and what a record with codes and a second record (other gains,
// another operating point) make of the same plant. Prints a table; not a test.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "study/fit/response_fit.h"
#include "support/gauge_record.h"
#include "support/model_sets.h"

using dc::fit::fit_response;
using dc::fit::FitCombination;
using dc::fit::FitOptions;
using dc::fit::FitResult;
using dc::fit::ResponseRecord;

using dc::study::apply_field_settings;
using dc::study::BatchEngine;
using dc::study::FieldSetting;

using dc::model::Field;

namespace {

double rms_distance(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    for (size_t s = 1; s < a.size(); ++s) {
        sum += (a[s] - b[s]) * (a[s] - b[s]);
    }
    return std::sqrt(sum / static_cast<double>(a.size() - 1));
}

void print_fit(const char* what, const FitResult& fit, const TrueResponse& truth)
{
    const FitCombination& c = fit.combinations.front();
    const double true_value = c.direction[0] * 2 + c.direction[1] * 4;
    std::printf(
        "  %-22s D_Int_Err %5.1f  Power_Q_Max_Err %5.1f | %.3f*D + %.3f*Q = %6.3f +- %.3f (true %6.3f%s) | "
        "sigma %.2f / %.2f, given the other %.3f / %.3f | rms to true %.5f | %zu candidates, %.2f s\n",
        what, fit.deviations[0], fit.deviations[2], c.direction[0], c.direction[1], c.value, c.sigma,
        true_value, std::fabs(c.value - true_value) <= 1.96 * c.sigma ? ", covered" : ", NOT covered",
        fit.sigma[0], fit.sigma[1], fit.conditional_sigma[0], fit.conditional_sigma[1],
        rms_distance(fit.records[0].diameter, truth.diameter), fit.evaluations, fit.seconds);
}

}  // namespace

int main()
{
    BatchEngine engine;
    for (const bool mode_q : {false, true}) {
        auto base = bench_plant(mode_q);
        base->D_Int_Err = 0;
        base->Power_Q_Max_Err = 0;
        const TrueResponse truth = true_response(*bench_plant(mode_q));
        std::printf("%s-actuated benchmark set\n", mode_q ? "Q" : "V");
        print_fit("no noise", fit_response(engine, *base, {gauge_record(truth, 0, 0, false)}), truth);
        FitOptions hold;
        hold.hold_undetermined = true;
        const FitResult held = fit_response(engine, *base, {gauge_record(truth, 0, 0, false)}, hold);
        std::printf("  %-22s D_Int_Err %5.1f  Power_Q_Max_Err %5.1f +- %.3f | rms to true %.5f\n",
                    "no noise, D_Int held", held.deviations[0], held.deviations[2], held.sigma[0],
                    rms_distance(held.records[0].diameter, truth.diameter));
        for (const double sigma : {0.001, 0.005}) {
            int covered = 0;
            for (unsigned draw = 1; draw <= 10; ++draw) {
                const FitResult fit = fit_response(engine, *base, {gauge_record(truth, sigma, draw, false)});
                const FitCombination& c = fit.combinations.front();
                covered +=
                    std::fabs(c.value - (c.direction[0] * 2 + c.direction[1] * 4)) <= 1.96 * c.sigma ? 1 : 0;
                const std::string what =
                    "sigma " + std::to_string(sigma).substr(0, 5) + " draw " + std::to_string(draw);
                print_fit(what.c_str(), fit, truth);
            }
            std::printf("  sigma %.3f: the 95 %% interval covers the true combination in %d of 10 draws\n",
                        sigma, covered);
            auto other_gains = bench_plant(mode_q);
            const std::vector<FieldSetting> gains = {{Field::P_Factor, 60}, {Field::I_Factor, 30}};
            apply_field_settings(*other_gains, gains);
            ResponseRecord with_gains = gauge_record(true_response(*other_gains), sigma, 7, false);
            with_gains.settings = gains;
            auto other_point = bench_plant(mode_q);
            const std::vector<FieldSetting> point = {{Field::Marker, 0.3}};
            apply_field_settings(*other_point, point);
            ResponseRecord at_point = gauge_record(true_response(*other_point), sigma, 8, false);
            at_point.settings = point;
            print_fit("  one record, draw 3",
                      fit_response(engine, *base, {gauge_record(truth, sigma, 3, false)}), truth);
            print_fit("  with codes", fit_response(engine, *base, {gauge_record(truth, sigma, 3, true)}),
                      truth);
            print_fit("  + other gains",
                      fit_response(engine, *base, {gauge_record(truth, sigma, 3, false), with_gains}), truth);
            print_fit("  + Marker 0.3",
                      fit_response(engine, *base, {gauge_record(truth, sigma, 3, false), at_point}), truth);
        }
    }
    return 0;
}
