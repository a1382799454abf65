#pragma once
// What the records determine, from the fit's own evaluations: the curvature around the best
// point, the profiles of the objective along each deviation, and the covariance of the fitted
// deviations.

#include <cstddef>
#include <vector>

#include "study/batch_engine.h"
#include "study/fit/fit_curvature.h"
#include "study/fit/fit_search.h"
#include "study/fit/response_fit.h"

namespace dc::fit {

// A curvature counts only where it exceeds its standard error this many times.
inline constexpr double Curvature_Significance = 3;

// The quadratic through the grid of 5 points per deviation of `moved` (indexes into Deviations)
// at Profile_Step around `centre`; adds its evaluations to `evaluations`.
Quadratic stencil_quadratic(dc::study::BatchEngine& engine, SearchShared& shared,
                            const std::vector<size_t>& moved, const Deviations& centre, size_t& evaluations);

// The values of a profile: every `step` (a whole number of tenths) from `lower` to `upper`.
std::vector<double> profile_values(double lower, double upper, double step);

struct ProfileRequest {
    size_t deviation;  // index into Deviations
    std::vector<double> values;
};

// The profile of each requested deviation i at its values: for each value, the least objective
// over the moved deviations of `fitted` but i, searched across the valley from where `around`
// (the quadratic over `analysed` at `best`) puts it and from the best point's values. Every
// point of every profile is one task, all side by side.
std::vector<FitProfile> compute_profiles(dc::study::BatchEngine& engine, SearchShared& shared,
                                         const SearchSpace& fitted,
                                         const std::vector<ProfileRequest>& requests, const Deviations& best,
                                         const Quadratic& around, const std::vector<size_t>& analysed,
                                         size_t& evaluations);

// The profile's lowest point, its standard deviation and the slopes of the deviations along it,
// from the parabola through the narrowest window around the lowest point (Profile_Window points
// each side, doubled as needed) in which it rises significantly; infinite where none does.
// The scatter of the points about the parabola (the jumps between whole codes) counts beside
// the residual variance: a deviation is placed no better than where the parabola's rise exceeds
// it. (A grid point whose codes match the record step for step can lie far below its
// neighbours, but only because the true plant sits exactly on the one-decimal grid, which a
// real line's plant does not; so the lowest point is left out and the scatter always counts.)
void analyse_profile(FitProfile& profile, double variance);

// The indexes of the profile's points within `reach` points of its lowest one, that one left out.
std::vector<size_t> profile_window(const FitProfile& profile, size_t reach = Profile_Window);

}  // namespace dc::fit
