// Where the window comes up and how large it may be, from the screen's available area and
// the frame of the window manager.

#include <gtest/gtest.h>

#include "support/geometry_printers.h"
#include "ui/window/window_placement.h"

using dc::window::client_size_for;
using dc::window::outer_top_left;

namespace {

// Each axis is placed on its own: half the spare length is added to the area's origin, or nothing
// where the window is longer than the area. With the panel at the top, y is 30 + (1050 - 720) / 2
// = 195; "wide but low" centres x at 320 but keeps y at 0.
TEST(WindowPlacement, CentredWhereItFitsTopLeftOnTheScreenWhereItDoesNot)
{
    struct Case {
        const char* screen;
        // Position and size, not two corners; the origin may be non-zero and must carry over into
        // the result.
        QRect available;
        QSize outer;
        QPoint top_left;
    };
    const Case cases[] = {
        {"1920 x 1080", {0, 0, 1920, 1080}, {1280, 720}, {320, 180}},
        {"panel at the top", {0, 30, 1920, 1050}, {1280, 720}, {320, 195}},
        {"second screen on the right", {1920, 0, 1600, 1000}, {1280, 720}, {2080, 140}},
        {"exactly the window", {0, 0, 1280, 720}, {1280, 720}, {0, 0}},
        {"800 x 600", {0, 0, 800, 600}, {1280, 720}, {0, 0}},
        {"800 x 600 with a panel, right of a larger one", {1920, 24, 800, 576}, {1280, 720}, {1920, 24}},
        {"scale 2 on 1920 x 1200", {0, 0, 960, 600}, {1282, 745}, {0, 0}},
        {"wide but low", {0, 0, 1920, 600}, {1280, 720}, {320, 0}},
        {"narrow but high", {0, 0, 1024, 1200}, {1280, 720}, {0, 240}},
    };
    for (const Case& c : cases) {
        // A failed row prints its label and the loop goes on to the remaining rows.
        EXPECT_EQ(outer_top_left(c.available, c.outer), c.top_left) << c.screen;
    }
}

TEST(WindowPlacement, BoundsAreOuterSizesLessTheFrame)
{
    // Margins run left, top, right, bottom: 1280 - 8 - 8 = 1264 and 720 - 31 - 8 = 681.
    EXPECT_EQ(client_size_for({1280, 720}, {8, 31, 8, 8}), QSize(1264, 681));
    EXPECT_EQ(client_size_for({1280, 720}, {1, 20, 1, 5}), QSize(1278, 695));
    // Empty margins are all zero, so the outer size comes back unchanged.
    EXPECT_EQ(client_size_for({3840, 2160}, {}), QSize(3840, 2160));
}

}  // namespace
