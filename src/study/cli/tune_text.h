#pragma once
// tune's reports: the gains and the design's worst cases before and after, the front of
// settling limits, the nominal plant's metrics of both as run prints them; the same as JSON;
// and the search's history as CSV.

#include <string>
#include <vector>

#include "model/parameter_fields.h"
#include "model/process_state.h"
#include "study/metrics.h"
#include "study/tune/tune_objective.h"
#include "study/tune/tune_search.h"

namespace dc::cli {

struct TunedSide {
    const dc::model::ProcessState* settings = nullptr;  // the state a settings file of it holds
    dc::tune::CandidateScore design;                    // recomputed over the design
    dc::study::Metrics nominal;                         // recomputed as run computes it
};

struct TuneReport {
    std::string label;        // the settings file
    std::string description;  // the design in words
    size_t plants = 0;
    std::vector<dc::model::Field> free;
    std::string search;  // one line on the search: settings, computations, time, workers, seed
    std::vector<std::string> notes;
    dc::tune::TuneRequirements requirements;
    double D_Ext = 0;
    TunedSide start;
    TunedSide tuned;
    const dc::tune::TuneResult* result = nullptr;
    std::vector<dc::tune::FrontPoint> front;
};

// The requirements in words: "operating point inside and not saturated, |final_offset| <= one
// code step, settling into +-1% of D_Ext (0.036 mm) within 50 steps, no overshoot limit; rank
// by stable_width".
std::string requirements_text(const dc::tune::TuneRequirements& requirements, double D_Ext);

// What an unacceptable setting misses, "" for an acceptable one: "final_offset beyond the
// tolerance at 8 of 9 plants; not settled within 50 steps at 8 of 9 plants".
std::string misses_text(const dc::tune::CandidateScore& score, size_t plants,
                        const dc::tune::TuneRequirements& requirements);

std::string tune_table(const TuneReport& report);

// {"file", "design", "plants", "requirements": {...}, "search": {...}, "start": side,
//  "tuned": side, "front": [{"settle_steps", "gains", worst cases} or {"settle_steps",
//  "gains": null}]}; a side: {"gains", "acceptable", "misses", worst cases, "nominal":
//  {metric: value}}. nan and inf as null.
std::string tune_json(const TuneReport& report);

// "#" lines (the design, the requirements), the header, one row per setting evaluated in
// order: index, stage, batch, the free gains, acceptable, shortfall and the worst cases.
std::string tune_csv(const TuneReport& report);

// "P_Factor=35 I_Factor=120 D_Factor=4": the three gains of a state.
std::string gains_text(const dc::model::ProcessState& ps);

}  // namespace dc::cli
