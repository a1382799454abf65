/*
 * Fits the free plant deviations to recorded responses and works out how well the records
 * determine them. check_fit refuses unusable input beforehand; fit_response then runs a round of
 * search, profiles and a last descent, and may run a second with poorly determined deviations
 * held. From the final best point it derives residuals, standard deviations from profiles,
 * correlations from the profiles' slopes, and combinations from the covariance's eigenvectors. The
 * stages share one SearchShared, so computed values are reused, and a halt ends the work with the
 * later figures left at their unknown values.
 */
#include "study/fit/response_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "study/fit/fit_analysis.h"
#include "study/fit/fit_objective.h"
#include "study/fit/fit_search.h"

namespace dc::fit {

using dc::study::BatchEngine;
using dc::study::FieldSetting;

using dc::model::Field;
using dc::model::field_info;
using dc::model::field_value;
using dc::model::ProcessState;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The place of a field in Deviation_Fields, which is also its index into Deviations. A field that
// is not a deviation gives Deviation_Fields.size(); callers must test for that before indexing, as
// check_fit does.
size_t deviation_index(Field field)
{
    return static_cast<size_t>(std::find(Deviation_Fields.begin(), Deviation_Fields.end(), field) -
                               Deviation_Fields.begin());
}

bool contains(const std::vector<Field>& fields, Field field)
{
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// Rounds up to a tenth: 0.26 becomes 2.6, then 3, then 0.3. The small subtraction keeps a value
// that rounding left a hair above a tenth, such as 0.1 + 0.2, from going up to the next one.
double round_up_tenth(double x) { return std::ceil(x * 10 - 1e-9) / 10; }

// Correlations beyond this cannot be told from the profiles' slopes.
constexpr double Largest_Correlation = 0.999;

// One fit of the deviations that `space` moves: the search, the profiles of `analysed` (all of
// them for the first fit, the fitted ones for a fit again), and the best point after them.
struct Round {
    SearchOutcome best;
    // Empty when the round ended before its profiles; fit_response reads that as a sign to skip
    // what depends on them.
    std::vector<FitProfile> profiles;
};

// Searches the grid, profiles the deviations around the result, and lets a better profile point
// replace it before a last descent. The count in evaluations is added to, not reset, so that it
// runs on over both rounds.
Round fit_round(BatchEngine& engine, SearchShared& shared, const SearchSpace& space,
                const std::vector<size_t>& analysed, size_t budget, size_t& evaluations)
{
    Round round;
    round.best = search_grid(engine, shared, space, budget);
    evaluations += round.best.evaluations;
    // Without a finite best value there is no point to build the profiles around.
    if (shared.halt_now() || !std::isfinite(round.best.value)) {
        return round;
    }
    const Deviations at = space.deviations_at(round.best.best);
    const Quadratic around = stencil_quadratic(engine, shared, analysed, at, evaluations);
    std::vector<ProfileRequest> requests;
    for (const size_t i : analysed) {
        requests.push_back({i, profile_values(-25, 25, Profile_Step)});
    }
    round.profiles = compute_profiles(engine, shared, space, requests, at, around, analysed, evaluations);
    for (const FitProfile& profile : round.profiles) {
        const size_t i = deviation_index(profile.field);
        if (std::find(space.moved.begin(), space.moved.end(), i) == space.moved.end()) {
            continue;  // its points hold a deviation away from its held value
        }
        for (size_t m = 0; m < profile.values.size(); ++m) {
            // A NaN objective marks a point not computed, so it becomes infinity, which cannot win
            // as a better value. The evaluations are 0 because compute_profiles has been handed
            // the running count already.
            const SearchOutcome t{space.grid_of(profile.at[m]),
                                  std::isnan(profile.objective[m]) ? Inf : profile.objective[m], 0};
            if (better(t, round.best)) {
                round.best.best = t.best;
                round.best.value = t.value;
            }
        }
    }
    const auto scratch = std::make_unique<ProcessState>();
    // The best point may now come from a profile, whose grid neighbours need not have been tried.
    // This search starts with an empty memory and an infinite best value, so the point is
    // evaluated first to give the descent its start.
    TaskSearch last(shared, space, *scratch, budget);
    last.value(round.best.best);
    last.descend();
    evaluations += last.evaluations();
    if (better({last.best(), last.best_value(), 0}, round.best)) {
        round.best.best = last.best();
        round.best.value = last.best_value();
    }
    return round;
}

}  // namespace

// Returns the first reason why a fit cannot run, or nothing. The fields are checked before the
// records, so a wrong option is reported even when there are no records.
std::optional<std::string> check_fit(const std::vector<ResponseRecord>& records, const FitOptions& options)
{
    for (const Field field : options.free) {
        if (deviation_index(field) == Deviation_Fields.size()) {
            return std::string(field_info(field).name) +
                   " is not a plant deviation (the fit frees D_Int_Err, Speed_Max_Err, Power_Q_Max_Err)";
        }
    }
    for (const Field field : options.hold) {
        if (!contains(options.free, field)) {
            return std::string(field_info(field).name) + " is held but not free";
        }
    }
    // Counting over Deviation_Fields rather than over the options counts a field listed twice as
    // free just once.
    size_t fitted = 0;
    for (const Field field : Deviation_Fields) {
        fitted += contains(options.free, field) && !contains(options.hold, field) ? 1 : 0;
    }
    if (fitted == 0) {
        return std::string("nothing to fit: every free deviation is held");
    }
    if (records.empty()) {
        return std::string("no record to fit");
    }
    for (size_t r = 0; r < records.size(); ++r) {
        for (const FieldSetting& setting : records[r].settings) {
            // One plant is fitted to all records together, so a record that set a deviation for
            // itself would contradict the value being searched.
            if (deviation_index(setting.field) != Deviation_Fields.size()) {
                return "record " + std::to_string(r + 1) + " sets " + field_info(setting.field).name +
                       "; the plant is the same in every record, its start is the settings file's";
            }
        }
    }
    return std::nullopt;
}

// Expects options and records that check_fit accepts; none of its checks is repeated here.
FitResult fit_response(BatchEngine& engine, const ProcessState& base,
                       const std::vector<ResponseRecord>& records, const FitOptions& options)
{
    const FitObjective objective(base, records, options.use_codes);
    SearchShared shared(objective);
    shared.time_limit = options.time_limit;
    shared.stop = options.stop;

    FitResult result;
    SearchSpace space;
    std::vector<size_t> analysed;
    // Going through Deviation_Fields puts analysed and moved in field order whatever the order in
    // the options. The choice of the flat deviation to keep, further down, relies on this.
    for (size_t i = 0; i < Deviation_Fields.size(); ++i) {
        const Field field = Deviation_Fields[i];
        space.start[i] = field_value(base, field);
        // A free deviation that is held is profiled but not moved by the search, so its profile
        // still shows what the records say about it.
        if (contains(options.free, field)) {
            analysed.push_back(i);
            result.analysed.push_back(field);
            if (!contains(options.hold, field)) {
                space.moved.push_back(i);
            }
        }
    }
    result.start = space.start;
    const auto scratch_owner = std::make_unique<ProcessState>();
    ProcessState& scratch = *scratch_owner;
    const auto residual_variance = [&](const Deviations& d, size_t fitted) {
        // Converted before subtracting, because unsigned counts would wrap when there are fewer
        // diameters than fitted deviations. With 10 diameters and 2 fitted the squares are divided
        // by 8; with 2 and 2, by 1 instead of 0.
        const double dof = static_cast<double>(objective.diameters()) - static_cast<double>(fitted);
        return objective.sums(d, scratch).diameters / std::max(dof, 1.0);
    };

    // The first fit, with the profiles of every free deviation.
    Round round = fit_round(engine, shared, space, analysed, options.budget, result.evaluations);
    // A round that was halted early has no profiles, so neither the analysis nor the second round
    // is entered.
    const bool analysed_all = round.profiles.size() == analysed.size();
    if (analysed_all) {
        const double variance = residual_variance(space.deviations_at(round.best.best), space.moved.size());
        for (FitProfile& profile : round.profiles) {
            analyse_profile(profile, variance);
        }
        // Copied because a second round replaces round, while the result keeps the first round's
        // profiles of all the free deviations.
        result.profiles = round.profiles;
    }

    // Fit again without the fitted deviations that the records do not determine.
    if (analysed_all && options.hold_undetermined) {
        // Every fitted deviation whose profile is flat but the last of them in field order
        // (Power_Q_Max_Err when it is among them): that one carries what the others would.
        SearchSpace again = space;
        std::vector<size_t> flat;
        for (const FitProfile& profile : round.profiles) {
            const size_t i = deviation_index(profile.field);
            if (profile.sigma > Determined_Sigma &&
                std::find(again.moved.begin(), again.moved.end(), i) != again.moved.end()) {
                flat.push_back(i);
            }
        }
        // With deviations 0 and 2 flat, 0 is held and 2 stays fitted. A single flat one is not
        // held at all, so at least one deviation is left to fit.
        if (!flat.empty()) {
            flat.pop_back();
        }
        for (const size_t i : flat) {
            result.held_undetermined.push_back(Deviation_Fields[i]);
            again.moved.erase(std::remove(again.moved.begin(), again.moved.end(), i), again.moved.end());
        }
        if (!result.held_undetermined.empty()) {
            // The round and its space must be replaced together: a grid point holds tenths by
            // position in moved, so reading the new best point through the old space would assign
            // them to the wrong deviations.
            round = fit_round(engine, shared, again, again.moved, options.budget, result.evaluations);
            space = again;
        } else {
            result.held_undetermined.clear();
        }
    }
    for (const size_t i : space.moved) {
        result.fitted.push_back(Deviation_Fields[i]);
    }
    result.stopped = shared.halted;

    // The figures at the best point.
    const size_t n = space.moved.size();
    const Deviations fitted = space.deviations_at(round.best.best);
    result.deviations = fitted;
    result.objective = round.best.value;
    // Computed anew because a second round changes both the best point and the number of fitted
    // deviations.
    const double variance = residual_variance(fitted, n);
    result.noise_sigma = std::sqrt(variance);
    double square_sum = 0;
    size_t count = 0;
    for (size_t r = 0; r < objective.records(); ++r) {
        RecordFit fit = objective.record_fit(r, fitted, scratch);
        // Turns each record's root mean square back into a sum of squares, so that longer records
        // weigh more. With 0.1 over 100 diameters and 0.2 over 300, the sum is 1 + 12 = 13 and the
        // result sqrt(13 / 400), about 0.18.
        square_sum += fit.residual_rms * fit.residual_rms * static_cast<double>(fit.diameters);
        count += fit.diameters;
        // Comparisons with NaN are false, so through the negation a NaN on either side also makes
        // this record take over. On a tie the earlier record stays.
        if (!(std::fabs(fit.largest_residual) <= std::fabs(result.largest_residual))) {
            result.largest_residual = fit.largest_residual;
            result.largest_record = r;
            result.largest_step = fit.largest_step;
        }
        result.records.push_back(std::move(fit));
    }
    result.residual_rms = std::sqrt(square_sum / static_cast<double>(std::max<size_t>(count, 1)));

    // The fitted deviations' standard deviations from their profiles (of this round), their
    // correlations from how each moves along the other's profile.
    result.sigma.assign(n, Inf);
    result.margins.assign(n, NaN);
    result.covariance.assign(n, std::vector<double>(n, NaN));
    result.correlation.assign(n, std::vector<double>(n, NaN));
    if (shared.halt_now() || round.profiles.empty()) {
        result.computed = shared.computed.load();
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - shared.started).count();
        return result;
    }
    // On the grid near the best point; where that profile does not rise within its reach, the
    // one over the whole box.
    const Quadratic around = stencil_quadratic(engine, shared, space.moved, fitted, result.evaluations);
    // The profile that each fitted deviation's figures come from. The pointers lead into
    // result.fine_profiles and round.profiles, so neither may be resized or replaced while they
    // are in use.
    std::vector<const FitProfile*> own(n, nullptr);
    const auto near_best = [&](size_t i) {
        return profile_values(std::max(-25.0, fitted[i] - Fine_Profile_Reach),
                              std::min(25.0, fitted[i] + Fine_Profile_Reach), 0.1);
    };
    std::vector<ProfileRequest> fine;
    for (const size_t i : space.moved) {
        fine.push_back({i, near_best(i)});
    }
    result.fine_profiles =
        compute_profiles(engine, shared, space, fine, fitted, around, space.moved, result.evaluations);
    for (FitProfile& profile : result.fine_profiles) {
        analyse_profile(profile, variance);
    }
    // Each with the others where they were fitted: a scan along it alone.
    result.conditional_sigma.assign(n, Inf);
    for (size_t a = 0; a < n; ++a) {
        // With one deviation moved, the others stay at their values in fitted and do not adjust
        // along the line. The sigma found is thus the one that holds if the others were known
        // exactly.
        SearchSpace alone = space;
        alone.moved = {space.moved[a]};
        std::vector<FitProfile> line =
            compute_profiles(engine, shared, alone, {{space.moved[a], near_best(space.moved[a])}}, fitted,
                             Quadratic{}, alone.moved, result.evaluations);
        analyse_profile(line[0], variance);
        result.conditional_sigma[a] = line[0].sigma;
    }
    for (size_t a = 0; a < n; ++a) {
        // The requests were made in the order of space.moved, so the same index fits both.
        own[a] = &result.fine_profiles[a];
        if (!std::isfinite(own[a]->sigma)) {
            for (FitProfile& profile : round.profiles) {
                if (profile.field == Deviation_Fields[space.moved[a]]) {
                    // The profiles of a second round have not been analysed yet, so their sigma
                    // and slopes have to be worked out here before they are used.
                    analyse_profile(profile, variance);
                    own[a] = &profile;
                }
            }
        }
    }
    // A halt during these profiles may have left points uncomputed, so no sigma is taken from
    // them: the values set above stay.
    if (shared.halted) {
        result.stopped = true;
        result.computed = shared.computed.load();
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - shared.started).count();
        return result;
    }
    for (size_t a = 0; a < n; ++a) {
        result.sigma[a] = own[a]->sigma;
        if (std::isfinite(result.sigma[a])) {
            // Two standard deviations, rounded up to the grid: a sigma of 0.13 gives 0.26 and so a
            // margin of 0.3. An infinite sigma leaves the margin NaN.
            result.margins[a] = round_up_tenth(2 * result.sigma[a]);
        }
    }
    // Not determined separately: a free deviation whose standard deviation exceeds
    // Determined_Sigma, the fitted ones by their own, the others by their profiles over the box
    // (whose slopes say which fitted deviations move with them).
    for (const FitProfile& profile : result.profiles) {
        const auto fitted_at = std::find(result.fitted.begin(), result.fitted.end(), profile.field);
        const double sigma = fitted_at != result.fitted.end()
                                 ? result.sigma[static_cast<size_t>(fitted_at - result.fitted.begin())]
                                 : profile.sigma;
        // Written as a negation so that a NaN sigma also counts as not determined.
        if (!(sigma <= Determined_Sigma)) {
            result.not_separated.push_back(profile.field);
        }
    }
    // An infinite variance would spoil the eigenvectors of the whole matrix, so the deviations
    // with a finite sigma are gathered by index and the rest stay out of the correlations and
    // combinations.
    std::vector<size_t> finite;
    for (size_t a = 0; a < n; ++a) {
        if (std::isfinite(result.sigma[a])) {
            finite.push_back(a);
        }
        result.covariance[a][a] = result.sigma[a] * result.sigma[a];
        result.correlation[a][a] = std::isfinite(result.sigma[a]) ? 1 : NaN;
    }
    for (const size_t a : finite) {
        for (const size_t b : finite) {
            if (a >= b) {
                continue;
            }
            // Along a's profile b moves by C_ab / C_aa per unit, along b's a by C_ab / C_bb; the
            // product of the two slopes is the squared correlation.
            const double ab = own[a]->slopes[space.moved[b]];
            const double ba = own[b]->slopes[space.moved[a]];
            // Slopes of 0.5 and 0.32 give a product of 0.16 and a correlation of 0.4, with the
            // sign of the slopes. Slopes of opposite sign cannot come from one covariance, so they
            // count as no correlation.
            double rho = ab * ba > 0 ? std::copysign(std::sqrt(ab * ba), ab) : 0.0;
            // Uneven slopes can give a product above 1; the limit keeps the correlation of a pair
            // below 1 in size.
            rho = std::clamp(rho, -Largest_Correlation, Largest_Correlation);
            result.correlation[a][b] = result.correlation[b][a] = rho;
            result.covariance[a][b] = result.covariance[b][a] = rho * result.sigma[a] * result.sigma[b];
        }
    }
    // A compact copy: row i belongs to fitted deviation finite[i], and the same list later puts
    // the eigenvectors' parts back in their places, with 0 for those left out.
    Matrix c(finite.size(), std::vector<double>(finite.size()));
    for (size_t i = 0; i < finite.size(); ++i) {
        for (size_t j = 0; j < finite.size(); ++j) {
            c[i][j] = result.covariance[finite[i]][finite[j]];
        }
    }
    const Eigen e = symmetric_eigen(c);
    for (size_t k = 0; k < e.values.size(); ++k) {
        FitCombination combination;
        combination.direction.assign(n, 0);
        for (size_t i = 0; i < finite.size(); ++i) {
            combination.direction[finite[i]] = e.vectors[k][i];
        }
        size_t largest = 0;
        for (size_t j = 0; j < n; ++j) {
            largest =
                std::fabs(combination.direction[j]) > std::fabs(combination.direction[largest]) ? j : largest;
        }
        // An eigenvector is defined up to its sign. Making its largest part positive gives the
        // same direction for the same fit: (-0.8, 0.6) becomes (0.8, -0.6). This must come before
        // the value is summed, or the value would have the other sign.
        if (combination.direction[largest] < 0) {
            for (double& v : combination.direction) {
                v = -v;
            }
        }
        for (size_t j = 0; j < n; ++j) {
            // The fitted point projected on the direction: (0.6, 0.8) with deviations 5 and 10
            // gives 3 + 8 = 11.
            combination.value += combination.direction[j] * fitted[space.moved[j]];
        }
        // The eigenvalue is the variance along the direction. The correlations are estimated pair
        // by pair, so with three deviations the matrix can have a slightly negative one, which is
        // taken as 0 to keep the root real.
        combination.sigma = std::sqrt(std::max(e.values[k], 0.0));
        combination.determined = combination.sigma <= Determined_Sigma;
        result.combinations.push_back(std::move(combination));
    }
    result.computed = shared.computed.load();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - shared.started).count();
    return result;
}

}  // namespace dc::fit
