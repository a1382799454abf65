// The progress line never wider than the terminal, shortened least useful part first.

#include <gtest/gtest.h>

#include <string>

#include "study/cli/progress.h"

using dc::cli::progress_line;
using dc::cli::ProgressParts;

namespace {

ProgressParts tune_parts()
{
    ProgressParts p;
    p.done = 123;
    p.count = 600;
    p.unit = "settings";
    p.fraction = 123.0 / 600;
    p.rate = "24.6";
    p.left = "0:19";
    p.detail = "best: width 3550, noise 0.001234567 mm";
    return p;
}

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

TEST(ProgressLine, NeverReachesTheLastColumnAndAlwaysShowsTheCount)
{
    for (const bool with_detail : {true, false}) {
        ProgressParts p = tune_parts();
        if (!with_detail) {
            p.detail.clear();
        }
        for (size_t columns = 0; columns <= 200; ++columns) {
            const std::string line = progress_line(p, columns);
            EXPECT_LE(line.size(), columns == 0 ? 0 : columns - 1) << columns;
            // The count comes first once the bar is gone, cut short only where nothing else fits.
            const std::string count = "123/600 settings";
            if (columns > count.size()) {
                EXPECT_TRUE(has(line, count)) << columns << ": " << line;
            } else if (columns > 1) {
                EXPECT_EQ(line, count.substr(0, columns - 1)) << columns;
            }
        }
    }
}

TEST(ProgressLine, DropsTheRateThenTheBarThenTheDetailThenTheTimeLeft)
{
    struct Case {
        size_t columns;
        bool bar, rate, left, detail;
    };
    const Case cases[] = {
        {200, true, true, true, true},     // everything (107 characters)
        {105, true, false, true, true},    // the rate goes first
        {90, true, false, true, true},     // then the bar narrows
        {80, false, false, true, true},    // and goes: the tune line in a classic terminal
        {60, false, false, true, false},   // the detail goes before the time left
        {20, false, false, false, false},  // the count alone
    };
    for (const Case& c : cases) {
        const std::string line = progress_line(tune_parts(), c.columns);
        EXPECT_EQ(has(line, "["), c.bar) << c.columns << ": " << line;
        EXPECT_EQ(has(line, "24.6/s"), c.rate) << c.columns << ": " << line;
        EXPECT_EQ(has(line, "0:19 left"), c.left) << c.columns << ": " << line;
        EXPECT_EQ(has(line, "best: width 3550"), c.detail) << c.columns << ": " << line;
    }
    // The bar shows the fraction done.
    EXPECT_EQ(progress_line(tune_parts(), 200).substr(0, 33), "[######........................] ");
}

}  // namespace
