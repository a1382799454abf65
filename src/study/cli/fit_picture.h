#pragma once
// fit's picture: each record and the fitted plant's response to it overlaid over the transient,
// and the residuals of every step below. PNG or PDF, written whole or not at all; needs the
// pictures' application (ensure_picture_application).

#include <QSize>

#include <string>
#include <vector>

#include "study/fit/response_fit.h"
#include "study/fit/response_record.h"

namespace dc::cli {

struct FitPictureRecord {
    std::string label;  // the record's file (and block)
    const dc::fit::ResponseRecord* record = nullptr;
    const dc::fit::RecordFit* fit = nullptr;  // the fitted plant's response to it
    double D_Ext = 0;                         // the set point it was taken at, mm
};

struct FitPicture {
    std::string title;    // the settings file and the fitted deviations, one line
    std::string figures;  // the residuals' figures, one line
    std::vector<FitPictureRecord> records;
};

std::string save_fit_picture(const FitPicture& picture, const std::string& path, QSize size);

}  // namespace dc::cli
