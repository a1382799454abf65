// Under a file size limit (ulimit -f) the window comes up, works and closes; writes that
// go past the limit fail and take the error paths instead of ending the process. Each case
// runs in a child process whose signals are set up as the program's entry sets them up,
// so a SIGXFSZ that ended the program would end the child, and the test would see it. That
// the entry sets them up so is checked on the built program itself.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "message_box_answer.h"
#include "persist/file_size_signal.h"
#include "support/file_size_limit.h"
#include "support/local_time.h"
#include "ui/window/decimal_spin_box.h"
#include "window_test_support.h"

using dc::window::MyForm;
using dc::window::process_state;

using dc::persist::ignore_file_size_signal;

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

TEST_F(FileSizeLimitChild, ExportPastTheLimitFailsAndTheTypedValueIsSavedAtExit)
{
    EXPECT_EXIT(
        {
            ChildChecks c;
            writeSettings("15\n3.6\n2\n80\n1\n0\n0\n0\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n");
            QDir::current().mkdir("data");
            const QString day_file = QDir::current().filePath("data/data_150623.txt");
            start_as_the_program_under_limit(400'000);  // room for one block of about 290 KB
            MyForm& f = showAndCompute();
            f.local_clock = [] { return local_time(2023, 6, 15, 14, 15, 0); };
            MessageBoxAnswer answer;

            f.button1_Click();
            c.check(answer.text == "The data is recorded successfully!", "the first export is written");
            const QByteArray first_block = read_bytes(day_file);
            c.check(first_block.size() < 400'000 && 2 * first_block.size() > 400'000,
                    "one block fits the limit, two do not");

            f.numericUpDown8->setText("25");  // typed before the second export
            f.timer1_Tick();
            f.timer1_Tick();
            c.check(f.button1->isEnabled(), "the computation enabled the export again");
            f.button1_Click();
            c.check(answer.shown == 2, "the second export shows its message");
            c.check(answer.text == "Error! Unable create file.", "the second export reports its failure");
            c.check(f.button1->isEnabled(), "the failed export leaves the button enabled");
            c.check(read_bytes(day_file) == first_block, "the day's file holds the first block only");

            closeForm();
            c.check(settingsFile().split('\n').value(8) == "25", "the typed value is saved at exit");
            c.finish();
        },
        ::testing::ExitedWithCode(0), "");
}

#ifdef WINDOW_BINARY
// The signals a running process ignores, from its /proc status; none once it has ended.
std::optional<uint64_t> ignored_signals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:")) {
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
        }
    }
    return std::nullopt;
}

// The rule is the program's entry's, so the built program is run: on the offscreen platform
// (no X server needed), under a limit of 0 and without "sys.ini", so that its create path
// writes past the limit at once. It ignores SIGXFSZ before that, rather than ending by it.
TEST(FileSizeSignal, TheProgramIgnoresItBeforeItWrites)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess program;
    program.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);  // nothing inherited from the test runner
        lower_file_size_limit(0);
    });
    program.start(QStringLiteral(WINDOW_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());

    // Until the program ignores the signal or has ended; a program that neither does within a
    // minute does not ignore it.
    constexpr uint64_t Sigxfsz_Bit = uint64_t{1} << (SIGXFSZ - 1);
    const QDeadlineTimer give_up(std::chrono::minutes(1));
    bool ignored = false;
    while (!ignored && program.state() == QProcess::Running && !give_up.hasExpired()) {
        const std::optional<uint64_t> mask = ignored_signals(program.processId());
        ignored = mask && (*mask & Sigxfsz_Bit) != 0;
        if (!ignored) {
            program.waitForFinished(10);
        }
    }
    const bool ended = program.state() != QProcess::Running;
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(ignored);
    EXPECT_FALSE(ended) << "the program ended before it ignored SIGXFSZ";
}
#endif

}  // namespace
