// robust and tune as a user runs them: the worst plant of a design found by hand, and a
// search that repeats on any number of workers and whose settings file runs as reported.

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

#include "study_process.h"

namespace {

// The lines of `text` split into cells at runs of blanks.
QList<QStringList> cell_lines(const QByteArray& text)
{
    QList<QStringList> lines;
    for (const QString& line : QString::fromUtf8(text).split('\n')) {
        lines.append(line.split(QRegularExpression(" {2,}"), Qt::SkipEmptyParts));
    }
    return lines;
}

// The first line whose first cell is `name` (a difference mark "* " ignored).
QStringList row(const QList<QStringList>& lines, const QString& name)
{
    for (const QStringList& cells : lines) {
        if (!cells.isEmpty() && (cells[0] == name || cells[0] == "* " + name || cells[0].trimmed() == name)) {
            return cells;
        }
    }
    return {};
}

TEST_F(StudyProgram, RobustNamesTheWorstCornerFoundByHand)
{
    // A line 22 % faster and an extruder 22 % weaker than the nominal model make the product
    // thinner everywhere: the controller has to slow the line far below the base codes and
    // runs into the bottom of the range, at the operating point too. Of the four corners
    // only plant 2 (Speed_Max_Err up, Power_Q_Max_Err down) does that.
    write("sys.ini", V_Set);
    const QStringList robust = {
        "robust",           "--set",    "Speed_Max_Err=11",  "--set", "Power_Q_Max_Err=-11", "--margin",
        "Speed_Max_Err=11", "--margin", "Power_Q_Max_Err=11"};
    const StudyRun table =
        study(robust + QStringList{"--csv", "plants.csv", "--plot", "robust.png", "--size", "600x400"});
    ASSERT_EQ(table.exit_code, 0) << table.err.toStdString();
    const QList<QStringList> lines = cell_lines(table.out);
    const QStringList width = row(lines, "stable_width");
    // metric, nominal, worst, at, plants at worst, p5, p50, p95, unit
    ASSERT_EQ(width.size(), 9) << table.out.toStdString();
    EXPECT_EQ(width[2], "0");
    EXPECT_EQ(width[3], "plant 2");
    EXPECT_EQ(width[4], "1");
    const QStringList noise = row(lines, "noise_at_mark");
    ASSERT_EQ(noise.size(), 9);
    EXPECT_EQ(noise[2], "nan");
    EXPECT_EQ(noise[3], "plant 2");
    // Ties are counted: the three plants that hold their operating point share mark_in_range 1,
    // and the worst, 0, is plant 2's alone; every plant has the same operating point.
    EXPECT_EQ(row(lines, "mark_in_range").value(4), "1");
    EXPECT_EQ(row(lines, "final_offset").size(), 9);
    EXPECT_NE(noise[1], "nan");  // the nominal plant holds its operating point
    EXPECT_TRUE(table.out.contains("\n  plant 2: Speed_Max_Err=22 Power_Q_Max_Err=-22\n"))
        << table.out.toStdString();

    const StudyRun json = study(robust + QStringList{"--json"});
    ASSERT_EQ(json.exit_code, 0);
    const QJsonObject metrics = QJsonDocument::fromJson(json.out).object()["metrics"].toObject();
    EXPECT_EQ(metrics["mark_in_range"].toObject()["worst_plant"].toInt(), 2);
    EXPECT_EQ(metrics["noise_at_mark"].toObject()["undefined"].toInt(), 1);
    EXPECT_EQ(metrics["stable_width"].toObject()["worst_plants"].toInt(), 1);
    for (const char* name : {"final_offset", "overshoot", "iae", "settling_step", "oscillation_at_mark"}) {
        EXPECT_TRUE(metrics.contains(name)) << name;
    }

    // One CSV row per plant, the deviations as the plant sets them.
    const QStringList csv = QString::fromUtf8(read("plants.csv")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(csv.size(), 3 + 1 + 5);
    EXPECT_TRUE(csv[3].startsWith("plant,D_Int_Err,Speed_Max_Err,Power_Q_Max_Err,stable_begin,"));
    EXPECT_TRUE(csv[4].startsWith("0,2,11,-11,"));
    EXPECT_TRUE(csv[6].startsWith("2,2,22,-22,"));
    const QImage picture(path("robust.png"));
    EXPECT_EQ(picture.size(), QSize(600, 400));
    EXPECT_GT(colour_count(picture), 5);
}

// The tune report without its line on the search's time and workers.
QByteArray without_search_line(const QByteArray& report)
{
    QList<QByteArray> lines = report.split('\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QByteArray& l) { return l.startsWith("search: "); }),
                lines.end());
    return lines.join('\n');
}

TEST_F(StudyProgram, TuneRepeatsOnAnyNumberOfWorkersAndItsFileRunsAsReported)
{
    // The controller off in the file: the tuned file has it on.
    write("sys.ini", "15\n3.6\n2\n250\n1\n2\n-3\n4\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n");
    const QStringList tune = {
        "tune",   "--margin", "Power_Q_Max_Err=2", "--free", "P_Factor,I_Factor", "--budget", "13",
        "--seed", "3"};
    const StudyRun one = study(tune + QStringList{"--jobs", "1", "--ini-out", "one.ini"});
    ASSERT_EQ(one.exit_code, 0) << one.err.toStdString();
    const StudyRun all =
        study(tune + QStringList{"--ini-out", "tuned.ini", "--plot", "tune.png", "--size", "700x600"});
    ASSERT_EQ(all.exit_code, 0) << all.err.toStdString();
    EXPECT_EQ(without_search_line(one.out), without_search_line(all.out));
    EXPECT_EQ(read("one.ini"), read("tuned.ini"));
    EXPECT_TRUE(all.out.contains("\nnote: the settings file has the controller off"))
        << all.out.toStdString();

    // Never worse than the start by the rule: the start is acceptable, so the tuned setting is
    // too, and at least as wide.
    const QList<QStringList> lines = cell_lines(all.out);
    const QStringList width = row(lines, "worst-case stable_width [codes]");
    ASSERT_EQ(width.size(), 3) << all.out.toStdString();
    EXPECT_EQ(row(lines, "acceptable"), (QStringList{"acceptable", "yes", "yes"}));
    EXPECT_GE(width[2].toDouble(), width[1].toDouble()) << all.out.toStdString();
    EXPECT_EQ(row(lines, "plants with the operating point outside the stable range").value(2), "0");
    EXPECT_EQ(row(lines, "plants beyond the offset tolerance").value(2), "0");

    // The file: the tuned gains, the controller on, every other value as in sys.ini.
    const QStringList tuned = QString::fromUtf8(read("tuned.ini")).split('\n', Qt::SkipEmptyParts);
    const QStringList loaded = QString::fromUtf8(read("sys.ini")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(tuned.size(), 17);
    EXPECT_EQ(tuned[0], "271");  // Pid_On (256) added to the display bits
    EXPECT_EQ(tuned[8], row(lines, "P_Factor (free)").value(2));
    EXPECT_EQ(tuned[9], row(lines, "I_Factor (free)").value(2));
    for (int i = 1; i < 17; ++i) {
        if (i != 8 && i != 9) {
            EXPECT_EQ(tuned[i], loaded[i]) << "line " << i + 1;
        }
    }

    // run on the file prints what tune printed for the tuned gains, metric by metric.
    const StudyRun run = study({"run", "--ini", "tuned.ini"});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QList<QStringList> run_lines = cell_lines(run.out);
    const int first = static_cast<int>(lines.indexOf(QStringList{"metric", "start", "tuned", "unit"}));
    ASSERT_GT(first, 0) << all.out.toStdString();
    int compared = 0;
    for (const QStringList& cells : run_lines.mid(1)) {
        if (cells.size() != 3) {
            continue;
        }
        const QStringList reported = row(lines.mid(first), cells[0]);
        ASSERT_EQ(reported.size(), 4) << cells[0].toStdString();
        EXPECT_EQ(reported[2], cells[1]) << cells[0].toStdString();
        ++compared;
    }
    const auto metric_rows = std::count_if(lines.begin() + first + 1, lines.end(),
                                           [](const QStringList& cells) { return cells.size() == 4; });
    EXPECT_EQ(compared, metric_rows);
    const QImage picture(path("tune.png"));
    EXPECT_EQ(picture.size(), QSize(700, 600));
    EXPECT_GT(colour_count(picture), 5);
}

TEST_F(StudyProgram, TuneGivesTheFrontAsJsonAndItsHistoryAsCsv)
{
    write("sys.ini", V_Set);
    const StudyRun run = study({"tune", "--structure", "PI", "--margin", "D_Int_Err=2", "--budget", "13",
                                "--json", "--csv", "history.csv", "--band", "0.5"});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    ASSERT_FALSE(report.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(report["requirements"].toObject()["band_percent"].toDouble(), 0.5);
    EXPECT_EQ(report["requirements"].toObject()["settle_steps"].toDouble(), 50);
    const QJsonObject tuned = report["tuned"].toObject();
    EXPECT_TRUE(tuned["acceptable"].toBool());
    EXPECT_EQ(tuned["gains"].toObject()["D_Factor"].toDouble(), 0);  // PI: D set to 0
    EXPECT_TRUE(tuned["nominal"].toObject().contains("final_offset"));
    EXPECT_LE(tuned["worst_settling_step"].toDouble(), 50);
    // The front: 10, 20, 50, 100 steps and none (null), each the widest meeting its limit.
    const QJsonArray front = report["front"].toArray();
    ASSERT_EQ(front.size(), 5);
    EXPECT_EQ(front[0].toObject()["settle_steps"].toDouble(), 10);
    EXPECT_TRUE(front[4].toObject()["settle_steps"].isNull());
    double last_width = -1;
    for (const QJsonValue& point : front) {
        const QJsonObject p = point.toObject();
        if (p["gains"].isNull()) {
            continue;
        }
        EXPECT_GE(p["worst_stable_width"].toDouble(), last_width);  // a looser limit never costs range
        last_width = p["worst_stable_width"].toDouble();
    }
    // The 50-step point is the tuned setting itself.
    EXPECT_EQ(front[2].toObject()["gains"].toObject()["P_Factor"], tuned["gains"].toObject()["P_Factor"]);

    const QStringList csv = QString::fromUtf8(read("history.csv")).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(csv.size(), 4);
    EXPECT_TRUE(
        csv[3].startsWith("setting,stage,batch,P_Factor,I_Factor,acceptable,shortfall,worst_stable_width"))
        << csv[3].toStdString();
    EXPECT_TRUE(csv[4].startsWith("0,start,0,20,100,1,0,")) << csv[4].toStdString();
    EXPECT_LE(csv.size() - 4, 13);
}

TEST_F(StudyProgram, TuneSaysWhatItCannotMeetAndExitsWithOne)
{
    // Settling from the first step is out of reach: the deviations move the first diameter
    // out of the band.
    write("sys.ini", V_Set);
    const StudyRun missed =
        study({"tune", "--free", "I_Factor", "--budget", "8", "--settle", "1", "--ini-out", "tuned.ini"});
    EXPECT_EQ(missed.exit_code, 1) << missed.err.toStdString();
    EXPECT_TRUE(missed.err.contains("no acceptable setting in ")) << missed.err.toStdString();
    EXPECT_TRUE(missed.err.contains("not settled within 1 steps at 1 of 1 plants"))
        << missed.err.toStdString();
    EXPECT_TRUE(missed.out.contains("note: no acceptable setting: --ini-out not written"));
    EXPECT_FALSE(QFile::exists(path("tuned.ini")));

    // The extruder cannot deliver what the line speed needs at the operating point: one line,
    // nothing searched.
    const StudyRun hopeless = study({"tune", "--set", "Select_Graph=335", "--set", "Speed_Max=250", "--set",
                                     "Marker=0.95", "--margin", "D_Int_Err=2", "--plot", "tune.png"});
    EXPECT_EQ(hopeless.exit_code, 1);
    EXPECT_EQ(QString::fromUtf8(hopeless.err).count('\n'), 1) << hopeless.err.toStdString();
    EXPECT_TRUE(
        hopeless.err.contains("no gains can be acceptable: at the plant nominal the operating point "
                              "(Mark 3890) needs actuator code 4095"))
        << hopeless.err.toStdString();
    EXPECT_TRUE(hopeless.out.isEmpty());
    EXPECT_FALSE(QFile::exists(path("tune.png")));
}

}  // namespace
