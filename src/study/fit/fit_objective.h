#pragma once
// The fit's objective: the records and the state each was taken under, and the sum of squares of
// one candidate's deviations, computed on the caller's scratch state (a batch engine worker's).

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "model/process_state.h"
#include "study/fit/response_fit.h"
#include "study/fit/response_record.h"

namespace dc::fit {

// D_Int_Err, Speed_Max_Err, Power_Q_Max_Err.
using Deviations = std::array<double, 3>;

class FitObjective {
public:
    FitObjective(const dc::model::ProcessState& base, const std::vector<ResponseRecord>& records,
                 bool use_codes);

    struct Sums {
        double total = 0;      // the objective (mm^2)
        double diameters = 0;  // its diameters' part
    };
    // Infinite where a simulated value is not finite.
    Sums sums(const Deviations& deviations, dc::model::ProcessState& scratch) const;
    RecordFit record_fit(size_t record, const Deviations& deviations, dc::model::ProcessState& scratch) const;

    size_t records() const { return parts_.size(); }
    size_t diameters() const;  // compared, over all records
    // The mean code over the second half of the record's simulated response at `deviations`.
    double settled_code(size_t record, const Deviations& deviations, dc::model::ProcessState& scratch) const;

private:
    struct Part {
        std::unique_ptr<dc::model::ProcessState> state;  // the base with the record's settings
        const ResponseRecord* record;
        double code_step;  // mm
    };
    // The candidate's response of part `p` in `scratch`, its codes in `codes`.
    void simulate(const Part& part, const Deviations& deviations, dc::model::ProcessState& scratch,
                  double* codes) const;

    std::vector<Part> parts_;
    bool use_codes_;
};

}  // namespace dc::fit
