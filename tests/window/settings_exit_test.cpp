// The exit step at disposal of the window: untouched when nothing changed, rewritten whole
// when a value changed or is not a number, and a file that cannot be written stays as it was.

#include <QFileDevice>
#include <QLineEdit>

#include <limits>
#include <unistd.h>

#include "ui/window/decimal_spin_box.h"
#include "window_test_support.h"

using dc::window::process_state;

namespace {

const QByteArray Stored_For_Exit =
    "1\n3.6\n2\n80\n2\n1.5\n-2.5\n3\n20\n100\n10\n0.5\n100\n1.25\n-4095\n0.125\n3.59\n";
// Anything after the 17th value is ignored by the reader, but a rewrite drops it.
const QByteArray Stored_For_Exit_With_Tail = Stored_For_Exit + "tail that a rewrite would drop\n";

class ExitStep : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        writeSettings(Stored_For_Exit_With_Tail);
    }
};

TEST_F(ExitStep, NothingChangedLeavesTheFileUntouched)
{
    makeForm();
    closeForm();
    EXPECT_EQ(settingsFile(), Stored_For_Exit_With_Tail);
}

TEST_F(ExitStep, ChangedValueRewritesTheWholeFile)
{
    makeForm().numericUpDown8->setText("25");
    closeForm();
    EXPECT_EQ(settingsFile(),
              "1\n3.6\n2\n80\n2\n1.5\n-2.5\n3\n25\n100\n10\n0.5\n100\n1.25\n-4095\n0.125\n3.59\n");
}

TEST_F(ExitStep, UnknownBitsSurviveLoadAndSave)
{
    writeSettings("513" + Stored_For_Exit.mid(1));
    makeForm().numericUpDown8->setText("25");
    closeForm();
    EXPECT_TRUE(settingsFile().startsWith("513\n3.6\n"));
}

TEST_F(ExitStep, ValueThatIsNotANumberCountsAsChangedAndReadsAsZeroNextTime)
{
    makeForm();
    process_state().D_Ext_Last = std::numeric_limits<double>::quiet_NaN();
    closeForm();
    EXPECT_NE(settingsFile(), Stored_For_Exit_With_Tail);

    reset_process_state();
    makeForm();
    EXPECT_EQ(process_state().D_Ext_Last, 0);
    EXPECT_EQ(process_state().sumError, 0.125);
}

TEST_F(ExitStep, LoadedValueBeyondItsBoxIsRewrittenWithTheBoxValue)
{
    writeSettings("1\n150\n2\n80\n2\n1.5\n-2.5\n3\n20\n100\n10\n0.5\n100\n1.25\n-4095\n0.125\n3.59\n");
    makeForm();
    closeForm();
    EXPECT_TRUE(settingsFile().startsWith("1\n99.99\n2\n"));
}

TEST_F(ExitStep, AfterAFirstStartTheFileIsAlwaysRewritten)
{
    QFile::remove(settingsPath());
    makeForm();
    writeSettings("changed meanwhile");
    closeForm();
    EXPECT_EQ(settingsFile(), "0\n3.6\n2\n1\n1\n0\n0\n0\n20\n100\n10\n0.5\n0\n0\n0\n0\n3.6\n");
}

TEST_F(ExitStep, ReadOnlyFileIsLeftAsItWas)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes read-only files; the full-disk test covers the failed write";
    }
    makeForm().numericUpDown8->setText("25");
    ASSERT_TRUE(QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner | QFileDevice::ReadUser));
    closeForm();
    EXPECT_EQ(settingsFile(), Stored_For_Exit_With_Tail);
    QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The next start loads the old values again.
    reset_process_state();
    makeForm();
    EXPECT_EQ(process_state().P_Factor, 20);
}

TEST_F(ExitStep, FailedWriteLeavesTheOldContentIntact)
{
    makeForm().numericUpDown8->setText("25");
    {
        const FileSizeLimit full_disk(16);  // the new 70-odd bytes do not fit
        closeForm();
    }
    EXPECT_EQ(settingsFile(), Stored_For_Exit_With_Tail);
    const QStringList files = QDir(QDir::currentPath()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList{"sys.ini"});
}

}  // namespace
