// A control sized to its text keeps the edges it is held by.

#include <gtest/gtest.h>

#include "support/geometry_printers.h"
#include "ui/window/control_look.h"

using dc::window::fitted_to_text;

namespace {

TEST(ControlLook, SizedToItsTextFromTheEdgesItIsHeldBy)
{
    struct Case {
        const char* held_by;
        Qt::Edges edges;
        QRect fitted;
    };
    // A control at (1044, 92) 69 x 26 whose text now needs 120 x 22.
    const Case cases[] = {
        {"top left", Qt::TopEdge | Qt::LeftEdge, {1044, 92, 120, 22}},
        {"top right", Qt::TopEdge | Qt::RightEdge, {993, 92, 120, 22}},
        {"bottom left", Qt::BottomEdge | Qt::LeftEdge, {1044, 96, 120, 22}},
        {"bottom right", Qt::BottomEdge | Qt::RightEdge, {993, 96, 120, 22}},
        {"all sides", Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge, {1044, 92, 120, 22}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitted_to_text({1044, 92, 69, 26}, {120, 22}, c.edges), c.fitted) << c.held_by;
    }
}

}  // namespace
