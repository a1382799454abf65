// diameter_study as a program: bad arguments, what it never writes, a map against single
// runs, shards joined by merge, an interrupted map, and its pictures.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "study_process.h"

namespace {

// Runs the table's command lines one after another in the same folder. A rejected command must
// leave with code 2, one line on standard error, nothing on standard output and no file behind.
// Many cases ask for an output as well as making a mistake, so a program that opened its output
// before checking the arguments would show up here.
TEST_F(StudyProgram, BadArgumentsGiveOneLineNamingTheArgumentAndWriteNothing)
{
    // A valid settings file, so that a case fails for the argument under test and not for want of
    // settings.
    write("sys.ini", V_Set);
    // A regular file used as if it were a folder: a path such as a_file/out.txt cannot be created
    // under it, whatever the user's permissions, so these cases hold for root too.
    write("a_file", "x");
    // Stands where a settings file is expected. It is a folder and so is not part of the file
    // count at the end of the test.
    ASSERT_TRUE(QDir(folder()).mkdir("a_folder"));
    struct Case {
        QStringList arguments;
        // A part of the message, not the whole of it: the rest of the wording may change without
        // touching the table.
        const char* named;
    };
    // The arguments are lists, not shell text, so "" is a real empty argument. The margin cases
    // depend on the base settings: 23.5 around a D_Int_Err of 2 reaches 25.5, past the limit of
    // 25, so another base value in V_Set would change the expected text. The budget cases sit one
    // below the least allowed, 17 against 18 with three free gains and 7 against 8 with one.
    const Case cases[] = {
        {{"run", "--set", "P_Factor=5000", "--export", "out.txt"}, "--set P_Factor=5000"},
        {{"run", "--set", "Kp=3", "--ini-out", "out.ini"}, "--set Kp=3"},
        {{"run", "--set", "D_Ext", "--plot", "out.png"}, "--set D_Ext"},
        {{"run", "--size", "10x10", "--plot", "out.png"}, "--size 10x10"},
        {{"run", "--plot", "out.jpg"}, "--plot out.jpg"},
        {{"run", "--export", "a_file/out.txt"}, "--export a_file/out.txt"},
        {{"run", "--ini-out", "no_folder/out.ini"}, "--ini-out no_folder/out.ini"},
        {{"map", "--csv", "out.csv"}, "--x"},
        {{"map", "--x", "", "--csv", "out.csv"}, "--x '' is not of the form"},
        {{"map", "--x", "P_Factor=0:10:3", "--y", "", "--csv", "out.csv"}, "--y '' is not of the form"},
        {{"map", "--x", "P_Factor=0:10", "--csv", "out.csv"}, "--x 'P_Factor=0:10'"},
        {{"map", "--x", "D_Ext=0:1:3", "--csv", "out.csv"}, "D_Ext takes 0.1 to 99.99"},
        {{"map", "--x", "P_Factor=0:10:3", "--y", "P_Factor=0:5:2", "--csv", "out.csv"}, "--y"},
        {{"map", "--x", "P_Factor=0:10:3", "--metric", "width", "--csv", "out.csv"}, "--metric width"},
        {{"map", "--x", "P_Factor=0:10:3", "--shard", "2/2", "--csv", "out.csv"}, "--shard '2/2'"},
        {{"map", "--x", "P_Factor=0:10:3", "--shard", "0/2", "--plot", "out.png"}, "--plot"},
        {{"map", "--x", "P_Factor=0:10:3", "--jobs", "many", "--csv", "out.csv"}, "--jobs"},
        {{"compare", "sys.ini", "--plot", "out.png"}, "files"},
        {{"compare", "sys.ini", "absent.ini", "--plot", "out.png"},
         "absent.ini: cannot be read: No such file"},
        {{"compare", "sys.ini", "a_folder", "--json"}, "a_folder: is a folder"},
        // Only the default sys.ini may be missing; a file named with --ini must be there.
        {{"run", "--ini", "absent.ini", "--ini-out", "out.ini"},
         "--ini absent.ini: cannot be read: No such file"},
        {{"map", "--ini", "a_folder", "--x", "P_Factor=0:10:3"}, "--ini a_folder: is a folder"},
        {{"merge", "absent.csv", "--csv", "out.csv"}, "absent.csv"},
        {{"merge", "sys.ini", "--csv", "out.csv"}, "sys.ini"},
        // robust and tune share the design's options; the base has D_Int_Err 2.
        {{"robust", "--margin", "D_Int_Err=-1", "--csv", "out.csv"},
         "--margin D_Int_Err=-1: a margin is 0 or more"},
        {{"robust", "--margin", "D_Int_Err=23.5", "--plot", "out.png"},
         "--margin D_Int_Err=23.5 around 2 reaches 25.5, "
         "outside the box's range -25 to 25 %"},
        {{"robust", "--margin", "Speed_Max_Err=0.25", "--csv", "out.csv"},
         "--margin Speed_Max_Err=0.25: the box of "
         "Speed_Max_Err takes 1 decimal"},
        {{"robust", "--margin", "P_Factor=2", "--csv", "out.csv"}, "--margin P_Factor=2: only D_Int_Err"},
        {{"robust", "--margin", "Kp=2", "--csv", "out.csv"}, "--margin Kp=2: unknown field 'Kp'"},
        {{"robust", "--margin", "D_Int_Err", "--csv", "out.csv"},
         "--margin D_Int_Err: expected FIELD=PERCENT_POINTS"},
        {{"robust", "--margin", "D_Int_Err=2%", "--csv", "out.csv"}, "'2%' is not a decimal number"},
        {{"robust", "--samples", "0", "--csv", "out.csv"},
         "--samples 0: expected a whole number of plants from 1"},
        {{"robust", "--corners", "--samples", "5", "--csv", "out.csv"}, "--corners excludes --samples"},
        {{"robust", "--samples", "5", "--seed", "seven", "--csv", "out.csv"},
         "--seed seven: expected a whole number"},
        {{"robust", "--seed", "-1", "--csv", "out.csv"}, "--seed -1"},
        {{"robust", "--seed", "0x10", "--csv", "out.csv"}, "--seed 0x10: expected a whole number"},
        {{"robust", "--csv", "no_folder/out.csv"}, "--csv no_folder/out.csv"},
        {{"robust", "--plot", "out.jpg"}, "--plot out.jpg"},
        {{"tune", "--free", "P_Factor,Marker", "--ini-out", "out.ini"},
         "--free P_Factor,Marker: Marker is not a gain; "
         "the free gains are P_Factor, I_Factor and D_Factor"},
        {{"tune", "--free", "Kp", "--ini-out", "out.ini"}, "--free Kp: unknown field 'Kp'"},
        {{"tune", "--free", "I_Factor,I_Factor", "--ini-out", "out.ini"}, "I_Factor is given more than once"},
        {{"tune", "--budget", "17", "--ini-out", "out.ini"},
         "--budget 17: the search needs at least 18 settings with 3 "
         "free gains"},
        {{"tune", "--free", "D_Factor", "--budget", "7", "--plot", "out.png"},
         "--budget 7: the search needs at least 8 "
         "settings with 1 free gain"},
        {{"tune", "--budget", "many", "--ini-out", "out.ini"}, "--budget many: expected a whole number"},
        {{"tune", "--time-limit", "-1", "--ini-out", "out.ini"},
         "--time-limit -1: a time limit is 0 (none) or more"},
        {{"tune", "--seed", "1.5", "--ini-out", "out.ini"}, "--seed 1.5"},
        {{"tune", "--margin", "Power_Q_Max_Err=-2", "--ini-out", "out.ini"}, "--margin Power_Q_Max_Err=-2"},
        {{"tune", "--ini-out", "a_file/out.ini"}, "--ini-out a_file/out.ini"},
        {{"tune", "--plot", "out.txt"}, "--plot out.txt"},
        {{"tune", "--csv", "a_file/out.csv"}, "--csv a_file/out.csv"},
        // The requirements and the metrics' choices.
        {{"tune", "--settle", "2.5", "--ini-out", "out.ini"},
         "--settle 2.5: the settling limit is a whole number of steps from 1 to 4095, or none"},
        {{"tune", "--settle", "soon", "--ini-out", "out.ini"}, "--settle soon: expected a number or none"},
        {{"tune", "--band", "0", "--ini-out", "out.ini"}, "--band 0: expected a percentage of D_Ext above 0"},
        {{"tune", "--offset-tol", "-1", "--ini-out", "out.ini"},
         "--offset-tol -1: the offset tolerance is 0 or more mm"},
        {{"tune", "--offset-tol", "none", "--ini-out", "out.ini"}, "--offset-tol none: expected a number,"},
        {{"tune", "--max-overshoot", "nan", "--ini-out", "out.ini"},
         "--max-overshoot nan: expected a number or none"},
        {{"tune", "--rank-by", "noise_at_mark", "--ini-out", "out.ini"},
         "--rank-by noise_at_mark: expected stable_width or quiet_width"},
        {{"tune", "--structure", "PIDD", "--ini-out", "out.ini"},
         "--structure PIDD: expected PID, PI, I, PD or P"},
        {{"tune", "--structure", "PI", "--free", "P_Factor", "--ini-out", "out.ini"},
         "--free excludes --structure"},
        {{"robust", "--noise-tol", "-0.1", "--csv", "out.csv"}, "--noise-tol -0.1: expected 0 or more mm"},
        {{"bogus"}, "bogus"},
    };
    // The folder is not emptied between cases, so a file left by one case also fails the ones
    // after it; the first failure reported is the one to look at.
    for (const Case& c : cases) {
        const StudyRun run = study(c.arguments);
        const QString line = QString::fromUtf8(run.err);
        EXPECT_EQ(run.exit_code, 2) << c.arguments.join(' ').toStdString();
        // Counts line ends, so a usage text after the message fails, and so does a message without
        // its final newline.
        EXPECT_EQ(line.count('\n'), 1) << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromUtf8(c.named))) << line.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.arguments.join(' ').toStdString();
        // These are the output names used in the table. A case that writes under a new name needs
        // it added here to be reported with its own arguments; otherwise just the count after the
        // loop notices the file.
        for (const char* output : {"out.txt", "out.ini", "out.png", "out.jpg", "out.csv"}) {
            EXPECT_FALSE(QFile::exists(path(output)))
                << output << " after " << c.arguments.join(' ').toStdString();
        }
    }
    EXPECT_EQ(read("sys.ini"), V_Set);
    // The two are sys.ini and a_file. Hidden is included because a temporary file may have a name
    // that starts with a dot. The listing does not go into folders, so it says nothing about the
    // inside of a_folder.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no stray temporary files
}

TEST_F(StudyProgram, HelpFitsEightyColumnsAndShowsExamplesAndDefaults)
{
    // (arguments, a default the help shows where the option is listed)
    const std::pair<QStringList, const char*> helps[] = {
        {{"--help"}, "diameter_study run --set P_Factor=35 --json"},
        {{"run", "--help"}, "--size WxH=1237x542"},
        {{"compare", "--help"}, "--size WxH=1200x900"},
        {{"map", "--help"}, "--metric NAME=stable_width"},
        {{"merge", "--help"}, "--size WxH=1000x800"},
        {{"robust", "--help"}, "--seed S=1"},
        {{"tune", "--help"}, "--budget N=900"},
    };
    // The folder holds no settings file here, so the help has to work without one.
    for (const auto& [arguments, shown] : helps) {
        const StudyRun run = study(arguments);
        const std::string name = arguments.join(' ').toStdString();
        EXPECT_EQ(run.exit_code, 0) << name;
        EXPECT_TRUE(run.out.contains(shown)) << name << "\n" << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("Example")) << name;
        // The size is in bytes, so a character outside ASCII counts more than once and the limit
        // is then stricter than 80 columns.
        for (const QByteArray& line : run.out.split('\n')) {
            EXPECT_LE(line.size(), 80) << name << ": " << line.toStdString();
        }
    }
}

// Compares a run with padded numbers to the same run with plain ones. A reader that takes a
// leading zero for octal would turn 010 into 8 and draw other plants than seed 10 does.
TEST_F(StudyProgram, WholeNumbersAreReadAsDecimalWhateverTheirLeadingZeros)
{
    write("sys.ini", V_Set);
    const QStringList robust = {"robust", "--margin", "Speed_Max_Err=5", "--json"};
    // 03 is three in octal and in decimal, so it just shows that padding is accepted; 010 is the
    // value that tells the two readings apart.
    const StudyRun padded = study(robust + QStringList{"--samples", "03", "--seed", "010"});
    const StudyRun plain = study(robust + QStringList{"--samples", "3", "--seed", "10"});
    ASSERT_EQ(padded.exit_code, 0) << padded.err.toStdString();
    // The output states the seed, so the comparison below cannot pass with two different seeds
    // that happen to give equal figures.
    EXPECT_TRUE(plain.out.contains("(seed 10)")) << plain.out.toStdString();
    // Equal byte for byte, which also needs the same seed to give the same plants from one process
    // to the next.
    EXPECT_EQ(padded.out, plain.out);
}

TEST_F(StudyProgram, AMissingSettingsFileGivesTheDefaultsAndIsNotCreated)
{
    // Nothing was written to the folder before this, so the default sys.ini is absent. That is a
    // note and not an error, unlike a missing file named with --ini, which ends with code 2.
    const StudyRun run = study({"run", "--json"});
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("sys.ini")) << "the note names the file";
    EXPECT_FALSE(QFile::exists(path("sys.ini")));
    // The defaults: controller off, so nothing saturates and the whole scale is stable.
    const QJsonObject metrics = QJsonDocument::fromJson(run.out).object()["metrics"].toObject();
    // The whole scale is the set indices 0 to 4095, hence 4096.
    EXPECT_EQ(metrics["stable_width"].toDouble(), 4096);
    EXPECT_EQ(metrics["saturated_count"].toDouble(), 0);
}

// The text of a pipe can be read once and has no size to ask for beforehand, so a program that
// opens the file twice, or checks its size first, would fail here or fall back to the defaults.
TEST_F(StudyProgram, ASettingsFileGivenAsAPipeIsReadAsAStream)
{
    write("sys.ini", V_Set);
    const QByteArray pipe = QFile::encodeName(path("pipe.ini"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    // The study has to be running before the pipe is opened for writing, because that open needs a
    // reader at the other end.
    QProcess* process = start_study({"run", "--ini", "pipe.ini", "--json"}, folder());
    // Opened without blocking, so that a study that never reads fails the test instead of
    // hanging it.
    int fd = -1;
    // With O_NONBLOCK, opening for writing fails as long as nobody has the pipe open for reading.
    // The loop tries again every 10 ms, up to 1000 times, which gives the study about ten seconds
    // to get there.
    for (int tries = 0; fd < 0 && tries < 1000; ++tries) {
        fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) {
            QThread::msleep(10);
        }
    }
    ASSERT_GE(fd, 0) << "the study did not open the pipe";
    // The settings have to go out in one write, as nothing here would send a remainder.
    EXPECT_EQ(::write(fd, V_Set.constData(), V_Set.size()), V_Set.size());
    ::close(fd);
    // Waiting comes after the close: the reader sees the end of the text when the last writer has
    // closed the pipe, so waiting with fd still open would leave both sides stuck.
    const StudyRun piped = finish_study(process);
    EXPECT_EQ(piped.exit_code, 0) << piped.err.toStdString();
    // A note about falling back to the defaults would appear on standard error, so it has to be
    // empty.
    EXPECT_TRUE(piped.err.isEmpty()) << piped.err.toStdString();
    const StudyRun file = study({"run", "--ini", "sys.ini", "--json"});
    const QJsonObject metrics = QJsonDocument::fromJson(file.out).object()["metrics"].toObject();
    // Without this check the comparison below would also pass if both runs had fallen back to the
    // defaults, whose stable width is 4096.
    EXPECT_EQ(metrics["stable_width"].toDouble(), 4083) << "not the defaults of a first start";
    EXPECT_EQ(QJsonDocument::fromJson(piped.out).object()["metrics"].toObject(), metrics);
}

TEST_F(StudyProgram, AFolderInPlaceOfTheDefaultSettingsFileIsNoted)
{
    // A folder under the default name counts as unreadable settings: a note and code 0. The same
    // folder given with --ini is an error, as the table of bad arguments shows.
    ASSERT_TRUE(QDir(folder()).mkdir("sys.ini"));
    const StudyRun run = study({"run", "--json"});
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("'sys.ini' cannot be read; starting from the defaults"))
        << run.err.toStdString();
}

// The rows of a map CSV by their field values (text as written).
QMap<QString, QStringList> csv_rows(const QByteArray& csv, int fields)
{
    QMap<QString, QStringList> rows;
    for (const QString& line : QString::fromUtf8(csv).split('\n', Qt::SkipEmptyParts)) {
        // Empty lines are already skipped, so front() has a character to look at. The test relies
        // on rows starting with a number, as a field value does.
        if (line.startsWith('#') || line.front().isLetter()) {  // notes and the column header
            continue;
        }
        QStringList cells = line.split(',');
        rows.insert(QStringList(cells.mid(0, fields)).join(','), cells.mid(fields));
    }
    return rows;
}

TEST_F(StudyProgram, MapCellsAreTheMetricsOfSingleRuns)
{
    write("sys.ini", V_Set);
    // Two values per axis are the two ends of the range, so the grid is P_Factor 4 and 30 against
    // I_Factor 0 and 150, the same four points the loops below run singly.
    const StudyRun map = study({"map", "--x", "P_Factor=4:30:2", "--y", "I_Factor=0:150:2", "--jobs", "2",
                                "--csv", "map.csv", "--plot", "map.png", "--size", "500x400"});
    ASSERT_EQ(map.exit_code, 0) << map.err.toStdString();
    const QByteArray csv = read("map.csv");
    // The column names, found by the line that starts with the first axis. The first two are the
    // axes, so the name of metric cell c is header[c + 2].
    const QStringList header =
        QString::fromUtf8(csv).split('\n').filter(QRegularExpression("^P_Factor,")).value(0).split(',');
    const QMap<QString, QStringList> rows = csv_rows(csv, 2);
    ASSERT_EQ(rows.size(), 4);
    bool some_saturated = false;
    for (const QString& p : QStringList{"4", "30"}) {
        for (const QString& i : QStringList{"0", "150"}) {
            const StudyRun run = study({"run", "--json", "--set", "P_Factor=" + p, "--set", "I_Factor=" + i});
            ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
            const QJsonObject metrics = QJsonDocument::fromJson(run.out).object()["metrics"].toObject();
            const QStringList cells = rows.value(p + "," + i);
            // Stops before cells are matched to names if the CSV and the JSON do not have the same
            // number of metrics.
            ASSERT_EQ(cells.size(), metrics.size());
            for (int c = 0; c < cells.size(); ++c) {
                const QJsonValue value = metrics[header[c + 2]];
                // Both sides are the shortest text of the same double; JSON has null for nan.
                if (value.isNull()) {
                    EXPECT_EQ(cells[c], "nan") << header[c + 2].toStdString();
                } else {
                    EXPECT_EQ(cells[c].toDouble(), value.toDouble())
                        << header[c + 2].toStdString() << " at " << p.toStdString() << "," << i.toStdString();
                }
            }
            // A mark_in_range of 0 means that the operating point itself failed.
            some_saturated = some_saturated || metrics["mark_in_range"].toDouble() == 0;
        }
    }
    EXPECT_TRUE(some_saturated) << "the grid should reach settings that fail at the operating point";
    const QImage picture(path("map.png"));
    EXPECT_EQ(picture.size(), QSize(500, 400));
}

TEST_F(StudyProgram, ShardsMergeIntoTheUnshardedFileByteForByte)
{
    write("sys.ini", V_Set);
    // Five by two is ten points, which three shards cannot share evenly, so the merge has to cope
    // with parts of different length.
    const QStringList grid = {"map",   "--x",        "Marker=0.1:0.9:5", "--y", "D_Factor=0:20:2",
                              "--set", "I_Factor=40"};
    ASSERT_EQ(study(grid + QStringList{"--csv", "whole.csv"}).exit_code, 0);
    QStringList parts;
    // The parts are given to merge out of order, so it has to restore the order of the grid from
    // the files and not from the command line.
    for (const QString& k : QStringList{"2", "0", "1"}) {
        const QString part = "part-" + k + ".csv";
        const StudyRun run = study(grid + QStringList{"--shard", k + "/3", "--csv", part});
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
        parts << part;
    }
    const StudyRun merge = study(QStringList{"merge"} + parts + QStringList{"--csv", "merged.csv"});
    ASSERT_EQ(merge.exit_code, 0) << merge.err.toStdString();
    EXPECT_EQ(read("merged.csv"), read("whole.csv"));
    // Five times two points; this also rules out two files that are equal because both lack rows.
    EXPECT_EQ(csv_rows(read("whole.csv"), 2).size(), 10);
    // Without --csv the joined file goes to standard output.
    EXPECT_EQ(study(QStringList{"merge"} + parts).out, read("whole.csv"));
    // A shard left out is named.
    const StudyRun partial = study({"merge", parts[0], parts[1], "--csv", "merged2.csv"});
    EXPECT_EQ(partial.exit_code, 2);
    // parts holds shards 2, 0 and 1 in that order, so the first two leave out shard 1.
    EXPECT_TRUE(partial.err.contains("shard 1/3 is missing")) << partial.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("merged2.csv")));
}

TEST_F(StudyProgram, CtrlCWritesThePointsDoneMarkedIncomplete)
{
    write("sys.ini", V_Set);
    // 400 points on a single job are meant to take far longer than the pause below, so that the
    // signal arrives in the middle of the map.
    QProcess* process =
        start_study({"map", "--x", "Marker=0.05:0.95:400", "--jobs", "1", "--csv", "part.csv"}, folder());
    // The process has no id to send the signal to until it has started.
    ASSERT_TRUE(process->waitForStarted());
    // Time for the program to get going. If the map were finished by then, the exit code and the
    // incomplete mark below would both be missing.
    QThread::msleep(1500);
    ::kill(static_cast<pid_t>(process->processId()), SIGINT);
    const StudyRun run = finish_study(process);
    // 130 is the shell's convention for a program ended by Ctrl-C: 128 plus 2, the number of
    // SIGINT.
    EXPECT_EQ(run.exit_code, 130) << run.err.toStdString();
    const QByteArray csv = read("part.csv");
    EXPECT_TRUE(csv.contains("\n# incomplete: ")) << csv.left(300).toStdString();
    // The mark is the last "#" line: the column header follows it, then the rows.
    const qsizetype mark = csv.indexOf("\n# incomplete: ");
    // mark is the newline before the "#", so the search starts one further on to find the end of
    // that line; one past it is the first character of the next.
    const qsizetype after_mark = csv.indexOf('\n', mark + 1) + 1;
    EXPECT_TRUE(csv.mid(after_mark).startsWith("Marker,")) << csv.left(300).toStdString();
    // The map has one axis, so one cell is the key.
    const int rows = csv_rows(csv, 1).size();
    EXPECT_LT(rows, 400);
    EXPECT_TRUE(run.err.contains("interrupted"));
}

TEST_F(StudyProgram, PicturesHaveTheRequestedSizeAndShowSomething)
{
    write("sys.ini", V_Set);
    // A second, different settings file, as compare refuses a single one.
    write("q.ini", "448\n3.6\n2\n150\n3\n2\n-3\n4\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n");
    ASSERT_EQ(study({"run", "--plot", "run.png", "--size", "640x300"}).exit_code, 0);
    ASSERT_EQ(study({"compare", "sys.ini", "q.ini", "--plot", "compare.png", "--size", "700x600"}).exit_code,
              0);
    // No --size here, so this also covers the default size. The PDF is checked apart from the PNG
    // files, which are loaded as images.
    ASSERT_EQ(study({"compare", "sys.ini", "q.ini", "--plot", "compare.pdf"}).exit_code, 0);
    ASSERT_EQ(study({"map", "--x", "P_Factor=0:40:3", "--plot", "line.png", "--size", "400x300"}).exit_code,
              0);

    // The sizes repeat the --size arguments above and have to be changed together with them.
    const std::pair<const char*, QSize> pictures[] = {
        {"run.png", {640, 300}}, {"compare.png", {700, 600}}, {"line.png", {400, 300}}};
    for (const auto& [name, size] : pictures) {
        const QImage image(path(name));
        EXPECT_EQ(image.size(), size) << name;
        // The size alone would also be right for a blank picture; more than five colours means
        // that something was drawn.
        EXPECT_GT(colour_count(image), 5) << name;
    }
    // A PDF file starts with this signature, so it proves the format was chosen by the file's
    // ending and says nothing about the drawing.
    EXPECT_TRUE(read("compare.pdf").startsWith("%PDF"));
}

}  // namespace
