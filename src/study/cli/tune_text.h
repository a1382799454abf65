#pragma once
// tune's report: the gains and the design's worst case before and after, and the nominal
// plant's metrics of both as run prints them.

#include <string>
#include <vector>

#include "model/parameter_fields.h"
#include "model/process_state.h"
#include "study/metrics.h"
#include "study/tune/tune_objective.h"

struct TunedSide {
    const ProcessState* settings = nullptr;  // the state a settings file of it holds
    CandidateScore design;                   // recomputed over the design
    Metrics nominal;                         // recomputed as run computes it
};

struct TuneReport {
    std::string label;        // the settings file
    std::string description;  // the design in words
    size_t plants = 0;
    std::vector<Field> free;
    std::string search;  // one line on the search: settings, computations, time, workers, seed
    std::vector<std::string> notes;
    TunedSide start;
    TunedSide tuned;
};

std::string tune_table(const TuneReport& report);

// "P_Factor=35 I_Factor=120 D_Factor=4": the three gains of a state.
std::string gains_text(const ProcessState& ps);
