#pragma once
// fit's reports: the fitted deviations with their uncertainties, what the records determine,
// the residuals, the metrics of the fitted plant beside the settings file's and the margins
// proposed for robust and tune; the same as JSON.

#include <string>
#include <utility>
#include <vector>

#include "model/parameter_fields.h"
#include "study/fit/response_fit.h"
#include "study/metrics.h"

namespace dc::cli {

struct FitRecordLabel {
    std::string file;
    size_t block = 0;  // of the window's export file; 0 for a response file
    size_t steps = 0;
    bool codes = false;
    std::vector<dc::study::FieldSetting> settings;  // its "# set" lines
};

struct FitReport {
    std::string label;  // the settings file
    std::vector<FitRecordLabel> records;
    const dc::fit::FitResult* result = nullptr;
    std::vector<dc::model::Field> held;  // asked to be held (--hold)
    dc::study::Metrics file_metrics;     // the settings file's plant, computed as run computes it
    dc::study::Metrics fitted_metrics;   // the fitted plant's
    std::string search;                  // one line: candidates, time, workers, budget
    size_t workers = 0;
    size_t budget = 0;
    std::vector<std::string> notes;
    std::vector<std::pair<dc::model::Field, double>> margins;  // proposed
    std::string robust_line;                                   // the command lines proposed
    std::string tune_line;
};

// The margins proposed for robust and tune: two standard deviations of each fitted deviation
// (rounded up to a tenth), in field order; none where the standard deviation is infinite.
std::vector<std::pair<dc::model::Field, double>> proposed_margins(const dc::fit::FitResult& result);

// "diameter_study COMMAND --ini INI --margin F=M ..." (and `tail` at the end when not empty).
std::string proposed_command(const std::string& command, const std::string& ini,
                             const std::vector<std::pair<dc::model::Field, double>>& margins,
                             const std::string& tail);

// "D_Int_Err (with Power_Q_Max_Err), Speed_Max_Err (with Power_Q_Max_Err)": the deviations the
// records do not determine separately and those their profiles say move with them; "" for none.
std::string not_separated_text(const dc::fit::FitResult& result);

std::string fit_table(const FitReport& report);

// {"file", "records": [...], "free", "held", "fitted", "held_undetermined", "deviations": {name:
//  {"start", "fitted", "held", "sigma", "conditional_sigma", "margin"}}, "correlation": {"fields",
//  "matrix"}, "combinations": [{"direction": {name: c}, "value", "sigma", "determined"}],
//  "not_separated", "residuals": {...}, "metrics": [{"file", "metrics"}, ...], "search": {...},
//  "proposal": {"margins", "robust", "tune"}, "notes"}; nan and inf as null.
std::string fit_json(const FitReport& report);

}  // namespace dc::cli
