// Under a file size limit (ulimit -f) the window comes up, works and closes; writes that
// go past the limit fail and take the error paths instead of ending the process. Each case
// runs in a child process whose signals are set up as the program's entry sets them up,
// so a SIGXFSZ that ended the program would end the child, and the test would see it.

#include <QDir>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "message_box_answer.h"
#include "persist/file_size_signal.h"
#include "support/file_size_limit.h"
#include "support/local_time.h"
#include "ui/window/decimal_spin_box.h"
#include "window_test_support.h"

namespace {

// The checks of a child process: each failure is printed (the test shows the child's
// output) and the child ends with status 1 instead of 0.
class ChildChecks {
public:
    void check(bool holds, const char* what)
    {
        if (!holds) {
            std::fprintf(stderr, "failed: %s\n", what);
            failed_ = true;
        }
    }
    [[noreturn]] void finish() const { std::_Exit(failed_ ? 1 : 0); }

private:
    bool failed_ = false;
};

// The child's start: the signals as the program's entry leaves them, then the limit.
void start_as_the_program_under_limit(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_DFL);  // nothing inherited from the test runner
    ignore_file_size_signal();
    lower_file_size_limit(bytes);
}

QStringList files_in(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

class FileSizeLimitChild : public WindowTest {
protected:
    void SetUp() override
    {
        // A child that starts afresh: the window test process already runs helper threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        WindowTest::SetUp();
    }

    // Shows the window as the entry does and runs the first computation.
    MyForm& showAndCompute()
    {
        MyForm& f = makeForm();
        f.show();
        f.timer1->stop();
        f.timer1_Tick();
        f.timer1_Tick();
        return f;
    }
};

TEST_F(FileSizeLimitChild, LimitZeroWithoutSettingsTheWindowComesUpAndCloses)
{
    EXPECT_EXIT(
        {
            ChildChecks c;
            start_as_the_program_under_limit(0);
            MyForm& f = showAndCompute();  // the create path cannot write a byte of "sys.ini"
            c.check(QTest::qWaitForWindowExposed(&f), "the window is exposed");
            c.check(f.windowTitle() == "Version_Software: V_170723.01", "the load step ran");
            c.check(process_state().D_Ext == 3.6, "the defaults are assigned");
            c.check(process_state().Run_Calc == 0, "the first computation ran");
            c.check(files_in(QDir::currentPath()).isEmpty(), "nothing is left on disk");
            closeForm();  // the exit step fails to write as well
            c.check(files_in(QDir::currentPath()).isEmpty(), "nothing is left on disk after the exit step");
            c.finish();
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
