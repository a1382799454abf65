// run --response and fit as a user runs them: a response recorded as a gauge would take it
// fitted back to the plant that made it, the window's export file as a record, bad records
// refused with their line, and a fit stopped by a signal.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <sys/types.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "study_process.h"

namespace {

// The Q-actuated benchmark set: the V set in the other mode, at its own full-scale speed.
const QByteArray Q_Set = "335\n3.6\n2\n150\n1\n2\n-3\n4\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n";

// The settings file of `set` with the inner diameter's and the output's deviations at 0: what
// the engineer starts the fit from (the speed's deviation is held as the file has it).
QByteArray unknown_plant(const QByteArray& set)
{
    QList<QByteArray> lines = set.split('\n');
    lines[5] = "0";  // D_Int_Err
    lines[7] = "0";  // Power_Q_Max_Err
    return lines.join('\n');
}

struct Row {
    int step;
    QByteArray code;
    double diameter;
};

// The rows of a response file.
std::vector<Row> response_rows(const QByteArray& file)
{
    std::vector<Row> rows;
    for (const QByteArray& line : file.split('\n')) {
        if (line.isEmpty() || line[0] < '0' || line[0] > '9') {
            continue;
        }
        const QList<QByteArray> cells = line.split(',');
        rows.push_back(
            {cells[0].toInt(), cells.size() > 2 ? cells[1] : QByteArray(), cells.back().toDouble()});
    }
    return rows;
}

// The response as a gauge records it: 0.0001 mm steps, with seeded Gaussian noise where asked;
// the codes kept or left out.
QByteArray gauge_file(const std::vector<Row>& rows, double sigma, unsigned seed, bool codes)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise(0, sigma > 0 ? sigma : 1);
    QByteArray text = codes ? "step,code,diameter\n" : "step,diameter\n";
    for (const Row& r : rows) {
        double d = r.diameter + (sigma > 0 && r.step > 0 ? noise(random) : 0);
        d = std::round(d * 10000) / 10000;
        text += QByteArray::number(r.step) + "," + (codes ? r.code + "," : "") +
                QByteArray::number(d, 'f', 4) + "\n";
    }
    return text;
}

double json_metric(const QByteArray& run_json, const char* name)
{
    return QJsonDocument::fromJson(run_json).object()["metrics"].toObject()[name].toDouble();
}

TEST_F(StudyProgram, FitThroughTheProgramReproducesTheRecordWithinOneCodeStep)
{
    for (const bool mode_q : {false, true}) {
        SCOPED_TRACE(mode_q ? "Q-actuated" : "V-actuated");
        const QByteArray set = mode_q ? Q_Set : V_Set;
        write("true.ini", set);
        write("line.ini", unknown_plant(set));
        const StudyRun truth = study({"run", "--ini", "true.ini", "--json", "--response", "true.csv"});
        ASSERT_EQ(truth.exit_code, 0) << truth.err.toStdString();
        const std::vector<Row> recorded = response_rows(read("true.csv"));
        ASSERT_EQ(recorded.size(), 4096u);
        EXPECT_TRUE(read("true.csv").startsWith("# diameter_study run\n# settings: Select_Graph="));
        write("rec.csv", gauge_file(recorded, 0, 0, false));

        const StudyRun fit =
            study({"fit", "--ini", "line.ini", "--record", "rec.csv", "--ini-out", "fitted.ini", "--json"});
        ASSERT_EQ(fit.exit_code, 0) << fit.err.toStdString();
        EXPECT_TRUE(fit.err.isEmpty()) << fit.err.toStdString();  // the file loads back as fitted
        const QJsonObject report = QJsonDocument::fromJson(fit.out).object();
        ASSERT_FALSE(report.isEmpty()) << fit.out.toStdString();
        // What was fitted and held, with the default hold named.
        EXPECT_EQ(report["fitted"].toArray(), QJsonArray({"D_Int_Err", "Power_Q_Max_Err"}));
        EXPECT_EQ(report["held"].toArray(), QJsonArray({"Speed_Max_Err"}));
        const QJsonObject deviations = report["deviations"].toObject();
        EXPECT_EQ(deviations["Speed_Max_Err"].toObject()["fitted"].toDouble(), -3);
        EXPECT_TRUE(deviations["Speed_Max_Err"].toObject()["held"].toBool());
        // A record of diameters alone does not separate the speed's deviation from the output's.
        EXPECT_TRUE(report["not_separated"].toArray().contains("Speed_Max_Err")) << fit.out.toStdString();
        const QJsonArray combinations = report["combinations"].toArray();
        ASSERT_FALSE(combinations.isEmpty());
        EXPECT_TRUE(combinations[0].toObject()["determined"].toBool());
        EXPECT_GT(combinations[0].toObject()["sigma"].toDouble(), 0);
        const QJsonObject residuals = report["residuals"].toObject();
        EXPECT_LT(residuals["rms"].toDouble(), 0.0001);
        EXPECT_GE(residuals["largest_step"].toInt(), 1);
        const QJsonArray metrics = report["metrics"].toArray();
        ASSERT_EQ(metrics.size(), 2);
        EXPECT_EQ(metrics[1].toObject()["file"].toString(), "fitted");
        EXPECT_TRUE(metrics[1].toObject()["metrics"].toObject().contains("stable_width"));
        const QString robust = report["proposal"].toObject()["robust"].toString();
        EXPECT_TRUE(robust.startsWith("diameter_study robust --ini fitted.ini --margin "))
            << robust.toStdString();
        EXPECT_TRUE(report["search"].toObject()["evaluations"].toInt() > 0);

        // The fitted plant, run from its settings file, answers as the line did.
        const StudyRun again = study({"run", "--ini", "fitted.ini", "--response", "fitted.csv"});
        ASSERT_EQ(again.exit_code, 0) << again.err.toStdString();
        const std::vector<Row> fitted = response_rows(read("fitted.csv"));
        ASSERT_EQ(fitted.size(), recorded.size());
        const double code_step = json_metric(truth.out, "code_step_at_mark");
        ASSERT_GT(code_step, 0);
        const std::vector<Row> gauge = response_rows(read("rec.csv"));
        for (size_t s = 0; s < fitted.size(); ++s) {
            ASSERT_LE(std::fabs(fitted[s].diameter - gauge[s].diameter), code_step) << "step " << s;
        }
    }
}

TEST_F(StudyProgram, FitOfANoisyRecordEstimatesTheGaugeNoiseAndDrawsItsPicture)
{
    write("true.ini", V_Set);
    write("line.ini", unknown_plant(V_Set));
    ASSERT_EQ(study({"run", "--ini", "true.ini", "--response", "true.csv"}).exit_code, 0);
    const double sigma = 0.001;
    write("rec.csv", "# set P_Factor=20\n" + gauge_file(response_rows(read("true.csv")), sigma, 11, true));
    const StudyRun fit = study({"fit", "--ini", "line.ini", "--record", "rec.csv", "--plot", "fit.png",
                                "--size", "800x600", "--jobs", "4"});
    ASSERT_EQ(fit.exit_code, 0) << fit.err.toStdString();
    // The table: the residuals' rms is the noise the gauge added, the proposal a command line.
    const QString table = QString::fromUtf8(fit.out);
    const QRegularExpressionMatch rms = QRegularExpression("residuals: rms (\\S+) mm").match(table);
    ASSERT_TRUE(rms.hasMatch()) << table.toStdString();
    EXPECT_NEAR(rms.captured(1).toDouble(), sigma, 0.1 * sigma);
    EXPECT_TRUE(table.contains("record 1: rec.csv: 4096 steps, diameters and codes, P_Factor=20"));
    EXPECT_TRUE(table.contains("\n  diameter_study tune --ini fitted.ini --margin ")) << table.toStdString();
    EXPECT_TRUE(table.contains("not determined separately by these records: "));
    const QImage picture(path("fit.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(800, 600));
    EXPECT_GT(colour_count(picture), 20);
}

TEST_F(StudyProgram, FitReadsTheWindowsExportFile)
{
    // Two blocks: the first taken at other gains, the last at the settings file's.
    write("true.ini", V_Set);
    write("line.ini", unknown_plant(V_Set));
    ASSERT_EQ(study({"run", "--ini", "true.ini", "--set", "P_Factor=60", "--export", "data.txt"}).exit_code,
              0);
    ASSERT_EQ(study({"run", "--ini", "true.ini", "--export", "data.txt"}).exit_code, 0);
    const StudyRun last = study({"fit", "--ini", "line.ini", "--record", "data.txt", "--json"});
    ASSERT_EQ(last.exit_code, 0) << last.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(last.out).object();
    const QJsonObject record = report["records"].toArray()[0].toObject();
    EXPECT_EQ(record["block"].toInt(), 2);
    EXPECT_FALSE(record["codes"].toBool());
    // Out: holds 4 decimals of scientific notation (0.0001 mm at 3.6 mm).
    const double last_rms = report["residuals"].toObject()["rms"].toDouble();
    EXPECT_LT(last_rms, 0.0001);

    // The first block, taken at P_Factor 60, fits only when its record says so.
    const StudyRun first =
        study({"fit", "--ini", "line.ini", "--record", "data.txt", "--block", "1", "--json"});
    ASSERT_EQ(first.exit_code, 0) << first.err.toStdString();
    EXPECT_GT(QJsonDocument::fromJson(first.out).object()["residuals"].toObject()["rms"].toDouble(),
              10 * last_rms);
    const StudyRun set = study({"fit", "--ini", "line.ini", "--set", "P_Factor=60", "--record", "data.txt",
                                "--block", "1", "--json"});
    ASSERT_EQ(set.exit_code, 0) << set.err.toStdString();
    EXPECT_LT(QJsonDocument::fromJson(set.out).object()["residuals"].toObject()["rms"].toDouble(), 0.0001);

    const StudyRun beyond = study({"fit", "--ini", "line.ini", "--record", "data.txt", "--block", "3"});
    EXPECT_EQ(beyond.exit_code, 2);
    EXPECT_TRUE(beyond.err.startsWith("diameter_study fit: data.txt")) << beyond.err.toStdString();
    // The export is in the V mode; a Q-actuated settings file cannot have taken it.
    write("q.ini", Q_Set);
    const StudyRun mode = study({"fit", "--ini", "q.ini", "--record", "data.txt"});
    EXPECT_EQ(mode.exit_code, 2);
    EXPECT_TRUE(mode.err.contains("V-actuated mode")) << mode.err.toStdString();
}

QByteArray rows_text(int count)
{
    QByteArray text = "step,code,diameter\n";
    for (int s = 0; s < count; ++s) {
        text += QByteArray::number(s) + "," + (s == 0 ? "" : "2000") + ",3.6\n";
    }
    return text;
}

TEST_F(StudyProgram, FitRefusesABadRecordWithItsLine)
{
    write("line.ini", unknown_plant(V_Set));
    QByteArray out_of_order = rows_text(30);
    out_of_order.replace("\n5,2000,3.6\n", "\n6,2000,3.6\n");
    QByteArray not_a_number = rows_text(30);
    not_a_number.replace("\n7,2000,3.6\n", "\n7,2000,3,6\n");
    QByteArray bad_value = rows_text(30);
    bad_value.replace("\n7,2000,3.6\n", "\n7,2000,x3.6\n");
    QByteArray code_outside = rows_text(30);
    code_outside.replace("\n9,2000,3.6\n", "\n9,4096,3.6\n");
    const struct {
        const char* what;
        QByteArray text;
        const char* start;  // of the message after the program's name
    } cases[] = {
        {"no step 0", "step,diameter\n1,3.6\n2,3.6\n", "rec.csv:2: "},
        {"a step out of order", out_of_order, "rec.csv:7: "},
        {"a row with another number of cells", not_a_number, "rec.csv:9: "},
        {"a value that is not a number", bad_value, "rec.csv:9: "},
        {"fewer than 20 steps", rows_text(19), "rec.csv"},
        {"a code outside 0..4095", code_outside, "rec.csv:11: "},
        {"no header", "0,,3.6\n", "rec.csv:1: "},
        {"a '# set' line that sets a deviation", "# set D_Int_Err=3\n" + rows_text(30),
         "record 1 sets D_Int_Err"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("rec.csv", c.text);
        const StudyRun fit =
            study({"fit", "--ini", "line.ini", "--record", "rec.csv", "--ini-out", "out.ini"});
        EXPECT_EQ(fit.exit_code, 2);
        EXPECT_TRUE(fit.err.startsWith(QByteArray("diameter_study fit: ") + c.start))
            << fit.err.toStdString();
        EXPECT_EQ(fit.err.count('\n'), 1) << fit.err.toStdString();
        EXPECT_TRUE(fit.out.isEmpty());
        EXPECT_FALSE(QFile::exists(path("out.ini")));
    }
    // Bad usage, refused before any record is read.
    write("rec.csv", rows_text(30));
    for (const QStringList& arguments : {
             QStringList{"fit", "--record", "missing.csv"},
             QStringList{"fit", "--record", "rec.csv", "--free", "P_Factor"},
             QStringList{"fit", "--record", "rec.csv", "--hold", "D_Int_Err", "--free", "Power_Q_Max_Err"},
             QStringList{"fit", "--record", "rec.csv", "--budget", "0"},
             QStringList{"fit", "--record", "rec.csv", "--block", "1"},
             QStringList{"fit", "--ini", "line.ini"},
         }) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const StudyRun fit = study(arguments);
        EXPECT_EQ(fit.exit_code, 2);
        EXPECT_TRUE(fit.err.startsWith("diameter_study fit: ")) << fit.err.toStdString();
        EXPECT_TRUE(fit.out.isEmpty());
    }
}

// The 17 lines of a settings file with the deviations of `plant` put in.
QByteArray with_deviations(const QByteArray& settings, const QByteArray& plant)
{
    QList<QByteArray> lines = settings.split('\n');
    const QList<QByteArray> source = plant.split('\n');
    for (const int line : {5, 6, 7}) {
        lines[line] = source[line];
    }
    return lines.join('\n');
}

QJsonObject tuned_side(const QByteArray& tune_json, const char* side)
{
    return QJsonDocument::fromJson(tune_json).object()[side].toObject();
}

TEST_F(StudyProgram, GainsTunedOnTheFittedPlantHoldOnTheTruePlant)
{
    // What the fit is for: tune on the fitted plant with the margins it proposes, and the gains
    // meet the requirements on the true plant and reach (nearly) the width that tuning on the
    // true plant itself reaches. The V-actuated set, a record with codes, Kp and Ki free and a
    // reduced budget, to keep it to seconds.
    write("true.ini", V_Set);
    write("line.ini", unknown_plant(V_Set));
    ASSERT_EQ(study({"run", "--ini", "true.ini", "--response", "true.csv"}).exit_code, 0);
    write("rec.csv", gauge_file(response_rows(read("true.csv")), 0, 0, true));
    const StudyRun fit =
        study({"fit", "--ini", "line.ini", "--record", "rec.csv", "--ini-out", "fitted.ini", "--json"});
    ASSERT_EQ(fit.exit_code, 0) << fit.err.toStdString();
    const QString proposal =
        QJsonDocument::fromJson(fit.out).object()["proposal"].toObject()["tune"].toString();
    ASSERT_TRUE(proposal.startsWith("diameter_study tune --ini fitted.ini --margin "))
        << proposal.toStdString();
    QStringList arguments = proposal.split(' ').mid(1);  // as the user would copy it
    arguments << "--free"
              << "P_Factor,I_Factor"
              << "--budget"
              << "150"
              << "--json";
    const StudyRun on_fitted = study(arguments);
    ASSERT_EQ(on_fitted.exit_code, 0) << on_fitted.err.toStdString();
    ASSERT_TRUE(QFile::exists(path("tuned.ini")));

    // The tuned gains on the true plant, scored by the tuning's own rule (its start).
    write("true-tuned.ini", with_deviations(read("tuned.ini"), V_Set));
    const StudyRun check =
        study({"tune", "--ini", "true-tuned.ini", "--free", "P_Factor", "--budget", "8", "--json"});
    ASSERT_NE(check.exit_code, 2) << check.err.toStdString();
    const QJsonObject on_truth = tuned_side(check.out, "start");
    EXPECT_EQ(on_truth["gains"].toObject(), tuned_side(on_fitted.out, "tuned")["gains"].toObject());
    EXPECT_TRUE(on_truth["acceptable"].toBool()) << on_truth["misses"].toString().toStdString();

    const StudyRun on_true =
        study({"tune", "--ini", "true.ini", "--free", "P_Factor,I_Factor", "--budget", "150", "--json"});
    ASSERT_EQ(on_true.exit_code, 0) << on_true.err.toStdString();
    const double best = tuned_side(on_true.out, "tuned")["worst_stable_width"].toDouble();
    EXPECT_GE(on_truth["worst_stable_width"].toDouble(), 0.99 * best);
}

TEST_F(StudyProgram, FitStoppedBySigtermPrintsTheBestSoFarMarkedIncomplete)
{
    write("true.ini", V_Set);
    write("line.ini", unknown_plant(V_Set));
    ASSERT_EQ(study({"run", "--ini", "true.ini", "--response", "true.csv"}).exit_code, 0);
    write("rec.csv", gauge_file(response_rows(read("true.csv")), 0, 0, false));
    // One worker and a large budget: many seconds of work, stopped after a little.
    const auto stopped = [&](const QStringList& more) {
        QProcess process;
        process.setWorkingDirectory(folder());
        process.start(QStringLiteral(STUDY_BINARY),
                      QStringList{"fit", "--ini", "line.ini", "--record", "rec.csv", "--jobs", "1",
                                  "--budget", "100000"} +
                          more);
        EXPECT_TRUE(process.waitForStarted());
        while (process.state() == QProcess::Running && cpu_seconds(process.processId()) < 0.5) {
            QThread::msleep(20);
        }
        EXPECT_EQ(process.state(), QProcess::Running) << "the fit ended before the signal";
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        EXPECT_TRUE(process.waitForFinished(10 * 60 * 1000));
        EXPECT_EQ(process.exitCode(), 128 + SIGTERM);
        return process.readAllStandardOutput();
    };
    const QByteArray out = stopped({"--ini-out", "fitted.ini"});
    EXPECT_TRUE(out.startsWith("# incomplete: stopped after ")) << out.left(300).toStdString();
    EXPECT_TRUE(out.contains("(interrupted by SIGTERM)"));
    EXPECT_TRUE(out.contains("SIGTERM stopped the search"));
    EXPECT_TRUE(out.contains("not determined separately by these records: not known"));
    EXPECT_TRUE(QFile::exists(path("fitted.ini")));
    // JSON has no comments: there the mark is a member of its own.
    const QJsonObject json = QJsonDocument::fromJson(stopped({"--json"})).object();
    EXPECT_TRUE(json["incomplete"].toString().endsWith("(interrupted by SIGTERM)"));
    EXPECT_TRUE(json["search"].toObject()["stopped"].toBool());
}

}  // namespace
