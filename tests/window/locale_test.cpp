// A German operator: the boxes show and read commas, the 15-decimal texts of the load come
// back exactly, and "sys.ini" keeps its points.

#include <QLineEdit>

#include "ui/window/decimal_spin_box.h"
#include "window_test_support.h"

using dc::window::MyForm;
using dc::window::process_state;

using dc::format::DecimalValue;

using dc::model::ProcessState;

namespace {

class GermanLocale : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
};

TEST_F(GermanLocale, BoxesUseCommasAndReadBackWhatTheLoadWrote)
{
    writeSettings("0\n3.6\n2\n12.345678901234567\n1\n-1.5\n0\n0\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n");
    MyForm& f = makeForm();
    const ProcessState& ps = process_state();
    EXPECT_EQ(f.numericUpDown3->text(), "3,60");
    EXPECT_EQ(f.numericUpDown1->text(), "12,3");
    EXPECT_EQ(f.numericUpDown4->text(), "-1,5");
    EXPECT_EQ(f.textBox3->text(), "0,08000");
    // "{0:F15}" keeps 15 significant digits, and the box holds all of them.
    EXPECT_EQ(ps.Speed_Max, 12.3456789012346);
    EXPECT_EQ(f.numericUpDown1->value(), DecimalValue::from_ascii("12.3456789012346"));
    EXPECT_EQ(ps.D_Int_Err, -1.5);
    EXPECT_EQ(ps.D_Ext, 3.6);

    f.numericUpDown7->setText("3,25");
    EXPECT_EQ(ps.Speed_Max_Err, 3.25);
    EXPECT_EQ(f.numericUpDown7->text(), "3,3");
    closeForm();
    EXPECT_EQ(settingsFile(),
              "0\n3.6\n2\n12.3457\n1\n-1.5\n3.25\n0\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n");
}

}  // namespace
