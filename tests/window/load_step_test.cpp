// The load step: title, check boxes from the stored bits (their handlers running as for
// a click), the cursor at the operating point, Mark, the requests and the timer.

#include <QCheckBox>
#include <QTimer>

#include "ui/window/plot_surface.h"
#include "window_test_support.h"

using dc::window::MyForm;
using dc::window::process_state;

using dc::model::Lang_Changed;
using dc::model::ProcessState;

namespace {

QByteArray stored(const char* select_graph, const char* marker = "0.5")
{
    return settings_with(
        {{1, select_graph}, {12, marker}, {13, "100"}, {14, "1.25"}, {15, "-300"}, {16, "0.25"}});
}

class LoadStep : public WindowTest {};

TEST_F(LoadStep, BeforeTheFirstShowTheWindowIsAsCreated)
{
    MyForm& f = makeForm();
    EXPECT_EQ(f.windowTitle(), "Main");
    EXPECT_FALSE(f.timer1->isActive());
    EXPECT_EQ(f.timer1->interval(), 200);
}

TEST_F(LoadStep, ShowingTheWindowRunsItOnceInOrder)
{
    writeSettings(stored("512"));
    MyForm& f = makeForm();
    f.show();
    const ProcessState& ps = process_state();
    EXPECT_EQ(f.windowTitle(), "Version_Software: V_170723.01");
    EXPECT_FALSE(ps.Redraw_Sign);
    EXPECT_EQ(ps.Run_Calc, 3u);
    EXPECT_EQ(f.timer1->interval(), 20);
    EXPECT_TRUE(f.timer1->isActive());
    EXPECT_EQ(ps.Select_Graph, 512u);

    // Shown again later: the load step does not run a second time.
    process_state().Run_Calc = 0;
    f.hide();
    f.show();
    EXPECT_EQ(process_state().Run_Calc, 0u);
}

TEST_F(LoadStep, StoredBitsCheckTheirBoxes)
{
    writeSettings(stored("911"));  // 512 + 256 + 128 + 8 + 4 + 2 + 1: every bit but the mode
    MyForm& f = makeForm();
    f.MyForm_Load();
    for (QCheckBox* box : {f.checkBox1, f.checkBox2, f.checkBox3, f.checkBox4, f.checkBox6, f.checkBox8}) {
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    }
    EXPECT_FALSE(f.checkBox7->isChecked());
    EXPECT_EQ(f.checkBox7->text(), "V");
    const ProcessState& ps = process_state();
    EXPECT_EQ(ps.Select_Graph, 911u);
    // The display boxes raised a redraw, which is cleared so the first computation runs.
    EXPECT_FALSE(ps.Redraw_Sign);
    EXPECT_EQ(ps.i_mouse, Lang_Changed);
    // In the V-actuated mode the stored controller state is kept.
    EXPECT_EQ(ps.pid_out_msk, -300);
    EXPECT_EQ(ps.sumError, 0.25);
}

TEST_F(LoadStep, StoredQActuatedModeClearsTheControllerState)
{
    writeSettings(stored("64"));
    MyForm& f = makeForm();
    f.MyForm_Load();
    EXPECT_TRUE(f.checkBox7->isChecked());
    EXPECT_EQ(f.checkBox7->text(), "Q");
    const ProcessState& ps = process_state();
    EXPECT_EQ(ps.Select_Graph, 64u);
    EXPECT_EQ(ps.pid_out_msk, 0);
    EXPECT_EQ(ps.sumError, 0);
    EXPECT_EQ(ps.Run_Calc, 3u);
    EXPECT_FALSE(ps.Redraw_Sign);
}

TEST_F(LoadStep, CursorAndMarkFollowTheMarker)
{
    struct Case {
        const char* marker;
        uint32_t x;
        uint32_t mark;
    };
    // 1237 x 542 plot: y is always 271.
    const Case cases[] = {{"0.5", 618, 2048}, {"0", 0, 0}, {"1", 1237, 4095}, {"0.25", 309, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        reset_process_state();
        writeSettings(stored("0", c.marker));
        MyForm& f = makeForm();
        ASSERT_EQ(f.pictureBox2->size(), QSize(1237, 542));
        f.MyForm_Load();
        EXPECT_EQ(process_state().mouseX_G, c.x);
        EXPECT_EQ(process_state().mouseY_G, 271u);
        EXPECT_EQ(process_state().Mark, c.mark);
        closeForm();
    }
}

}  // namespace
