// diameter_study against the window itself: for the same settings file, run --export gives
// the block the window exports after its first computation, and --ini-out the file the
// window's exit step writes then; the file of tune --ini-out loads with the tuned gains.

#include <QCheckBox>
#include <QDir>
#include <QTimer>
#include <QRegularExpression>

#include "model/parameter_fields.h"

#include "persist/export_file.h"
#include "study_process.h"
#include "support/local_time.h"
#include "window/window_test_support.h"

using dc::window::MyForm;
using dc::window::process_state;

using dc::persist::append_export;
using dc::persist::ExportResult;

using dc::model::Field;
using dc::model::field_value;
using dc::model::FieldInfo;
using dc::model::persisted_fields;
using dc::model::Pid_On;
using dc::model::ProcessState;

namespace {

struct StoredSetup {
    const char* name;
    QByteArray settings;
};

const StoredSetup setups[] = {
    {"V-actuated, English, every curve",
     "271\n3.6\n2\n250\n1\n2\n-3\n4\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n"},
    {"Q-actuated, Chinese, zoom 3, carried state cleared by the mode",
     "448\n3.6\n2\n150\n3\n2\n-3\n4\n20\n100\n10\n0.5\n100\n1.25\n-30\n0.02\n3.61\n"},
    // Damage the load repairs: the gap handler raises D_Ext, Density beyond its box keeps
    // its stored value, a carried state, an operating point off the middle, zoom 50.
    {"damaged, carried state, zoom 50",
     "256\n3.6\n5\n80\n50\n0\n1.5\n-2\n35\n60\n4\n0.3\n60\n500\n12.5\n0.3\n3.58\n"},
    {"controller off", "1\n3.6\n2\n1\n1\n0\n0\n0\n20\n100\n10\n0.5\n0\n0\n0\n0\n3.6\n"},
};

// An export block without its time stamp line (the window's clock and the study's differ).
QByteArray without_time_stamp(const QByteArray& block)
{
    QList<QByteArray> lines = block.split('\n');
    if (lines.size() > 1) {
        lines.removeAt(1);
    }
    return lines.join('\n');
}

class StudyAgainstWindow : public WindowTest {};

TEST_F(StudyAgainstWindow, ExportAndSettingsFileAfterTheFirstComputation)
{
    for (const StoredSetup& setup : setups) {
        SCOPED_TRACE(setup.name);
        reset_process_state();
        QDir("data").removeRecursively();
        QFile::remove("study.txt");
        ASSERT_TRUE(QDir().mkdir("data"));
        writeSettings(setup.settings);

        // The window: load, load step, the two ticks of the first computation, the export.
        MyForm& f = makeForm();
        f.MyForm_Load();
        f.timer1->stop();
        f.timer1_Tick();
        f.timer1_Tick();
        ASSERT_EQ(process_state().Run_Calc, 0u);
        const std::tm clock = local_time(2023, 6, 15, 14, 15, 0);
        ASSERT_EQ(append_export(process_state(), clock), ExportResult::Written);

        // The study on the same file, while the window still runs (it has not written it).
        const StudyRun run =
            run_study({"run", "--ini", "sys.ini", "--export", "study.txt", "--ini-out", "study.ini"},
                      QDir::currentPath());
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
        ASSERT_EQ(settingsFile(), setup.settings) << "the study wrote the settings file";

        const QByteArray window_block = read_bytes("data/data_150623.txt");
        const QByteArray study_block = read_bytes("study.txt");
        EXPECT_TRUE(QRegularExpression("^#\n\\d\\d:\\d\\d:\\d\\d\n")
                        .match(QString::fromUtf8(study_block))
                        .hasMatch());
        EXPECT_GT(window_block.size(), 1000);
        EXPECT_EQ(without_time_stamp(study_block), without_time_stamp(window_block));

        closeForm();  // the exit step
        EXPECT_NE(settingsFile(), setup.settings)
            << "the computation changed a value, so the window rewrote the file";
        EXPECT_EQ(read_bytes("study.ini"), settingsFile());
    }
}

TEST_F(StudyAgainstWindow, ExportAppendsAsTheFileButtonDoes)
{
    writeSettings(setups[0].settings);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(run_study({"run", "--export", "twice.txt"}, QDir::currentPath()).exit_code, 0);
    }
    const QByteArray text = read_bytes("twice.txt");
    const QByteArray one = text.left(text.size() / 2);
    EXPECT_TRUE(one.endsWith("\n\n"));
    EXPECT_EQ(without_time_stamp(text.mid(one.size())), without_time_stamp(one));
}

TEST_F(StudyAgainstWindow, TheTunedSettingsFileLoadsWithTheTunedGains)
{
    // Damage the load repairs and the controller off: the tuned file keeps the one and
    // switches the other on.
    const QByteArray stored = "0\n3.6\n5\n80\n2\n0\n1.5\n-2\n35\n60\n4\n0.3\n60\n500\n12.5\n0.3\n3.58\n";
    writeSettings(stored);
    makeForm().MyForm_Load();
    const auto as_loaded = std::make_unique<ProcessState>(process_state());
    closeForm();
    writeSettings(stored);  // as it was before the window's exit step

    const StudyRun tune =
        run_study({"tune", "--budget", "18", "--ini-out", "tuned.ini"}, QDir::currentPath());
    ASSERT_EQ(tune.exit_code, 0) << tune.err.toStdString();
    // "P_Factor (free)   35   41": the start's value, then the tuned one.
    const auto tuned_gain = [&](const char* name) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(name) + " \\(free\\) +\\S+ +(\\S+)\n")
                .match(QString::fromUtf8(tune.out));
        EXPECT_TRUE(m.hasMatch()) << name << " in\n" << tune.out.toStdString();
        return m.captured(1).toDouble();
    };
    const double P = tuned_gain("P_Factor");
    const double I = tuned_gain("I_Factor");
    const double D = tuned_gain("D_Factor");
    ASSERT_FALSE(P == 35 && I == 60 && D == 4)
        << "the search kept the file's gains; pick a setup it improves";

    reset_process_state();
    writeSettings(read_bytes("tuned.ini"));
    MyForm& f = makeForm();
    f.MyForm_Load();
    const ProcessState& ps = process_state();
    EXPECT_EQ(ps.P_Factor, P);
    EXPECT_EQ(ps.I_Factor, I);
    EXPECT_EQ(ps.D_Factor, D);
    EXPECT_EQ(f.numericUpDown8->valueAsDouble(), P);
    EXPECT_EQ(f.numericUpDown9->valueAsDouble(), I);
    EXPECT_EQ(f.numericUpDown10->valueAsDouble(), D);
    EXPECT_TRUE(f.checkBox1->isChecked());
    EXPECT_EQ(ps.Select_Graph, as_loaded->Select_Graph | Pid_On);
    for (const FieldInfo& info : persisted_fields()) {
        if (info.field != Field::Select_Graph && info.field != Field::P_Factor &&
            info.field != Field::I_Factor && info.field != Field::D_Factor) {
            EXPECT_EQ(field_value(ps, info.field), field_value(*as_loaded, info.field)) << info.name;
        }
    }
    EXPECT_EQ(ps.Mark, as_loaded->Mark);
}

}  // namespace
