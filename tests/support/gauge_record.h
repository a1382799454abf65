/*
 * Computes a plant's exact diameters and codes once, then derives repeatable records from that
 * truth, each fixed by its sigma and seed.
 */
#pragma once
// Records made as a gauge would take them: the time response of a known plant, quantized to
// 0.0001 mm, with seeded Gaussian noise where asked.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "model/time_response.h"
#include "study/fit/response_record.h"

struct TrueResponse {
    std::vector<double> diameter;
    std::vector<double> code;
};

inline TrueResponse true_response(const dc::model::ProcessState& plant)
{
    // The run writes into the record, so it works on a heap copy and the caller's plant stays
    // unchanged.
    auto ps = std::make_unique<dc::model::ProcessState>(plant);
    ps->Redraw_Sign = false;
    TrueResponse r;
    r.code.resize(dc::model::Array_Size);
    dc::model::compute_time_response(*ps, r.code.data());
    r.diameter.assign(ps->data_Point_Kz_out, ps->data_Point_Kz_out + dc::model::Array_Size);
    return r;
}

inline dc::fit::ResponseRecord gauge_record(const TrueResponse& truth, double sigma, unsigned seed,
                                            bool with_codes)
{
    dc::fit::ResponseRecord record;
    std::mt19937_64 random(seed);
    // The distribution needs a positive deviation; at sigma 0 the 1 only satisfies that and
    // nothing is drawn.
    std::normal_distribution<double> noise(0, sigma > 0 ? sigma : 1);
    for (int s = 0; s < dc::model::Array_Size; ++s) {
        double d = truth.diameter[s];
        if (sigma > 0 && s > 0) {
            d += noise(random);
        }
        // To four decimals: 3.60004 becomes 36000.4, then 36000, then 3.6.
        record.diameter.push_back(std::round(d * 10000) / 10000);
        record.code.push_back(with_codes && s > 0 ? truth.code[s] : std::nan(""));
    }
    record.has_codes = with_codes;
    return record;
}
