// Requests that could exhaust the machine: more workers than anything needs, budgets, designs
// and grids beyond their maxima. Each is refused with one line, or bounded, and the peak
// memory of the program is measured, not guessed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "study_process.h"

namespace {

struct Measured {
    int exit_code = -1;  // -1: ended by a signal
    long peak_kb = 0;    // the program's largest resident size
    std::string out;
    std::string err;
};

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs diameter_study in `folder` from a process of its own, which waits for it and reads
// its peak resident size from getrusage(RUSAGE_CHILDREN): only this one program is counted,
// not the test's other children. With `signal`, that is sent once the program has used
// `cpu` seconds of processor time.
Measured run_measured(const std::vector<std::string>& arguments, const std::string& folder, int signal = 0,
                      double cpu = 0)
{
    std::vector<std::string> words = {STUDY_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string out_path = folder + "/stdout.txt";
    const std::string err_path = folder + "/stderr.txt";

    int report[2];
    if (pipe(report) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t watcher = fork();
    if (watcher == 0) {
        close(report[0]);
        const pid_t program = fork();
        if (program == 0) {
            const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (chdir(folder.c_str()) != 0 || out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
                _exit(127);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        long result[2] = {-1, 0};
        if (signal != 0) {
            while (program > 0 && waitpid(program, &status, WNOHANG) == 0) {
                if (cpu_seconds(program) >= cpu) {
                    kill(program, signal);
                    break;
                }
                usleep(20000);
            }
        }
        if (program > 0 && waitpid(program, &status, 0) == program) {
            rusage usage{};
            getrusage(RUSAGE_CHILDREN, &usage);
            result[0] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result[1] = usage.ru_maxrss;
        }
        const ssize_t written = write(report[1], result, sizeof result);
        _exit(written == sizeof result ? 0 : 1);
    }
    close(report[1]);
    long result[2] = {-1, 0};
    const ssize_t got = read(report[0], result, sizeof result);
    close(report[0]);
    int status = 0;
    waitpid(watcher, &status, 0);
    EXPECT_EQ(got, static_cast<ssize_t>(sizeof result)) << "the watching process gave no report";
    Measured measured;
    measured.exit_code = static_cast<int>(result[0]);
    measured.peak_kb = result[1];
    measured.out = read_text(out_path);
    measured.err = read_text(err_path);
    return measured;
}

// The rows of points in a study CSV: the lines that begin with a number.
size_t data_rows(const std::string& csv)
{
    size_t rows = 0;
    for (size_t start = 0; start < csv.size(); start = csv.find('\n', start) + 1) {
        rows += csv[start] >= '0' && csv[start] <= '9' ? 1 : 0;
        if (csv.find('\n', start) == std::string::npos) {
            break;
        }
    }
    return rows;
}

class BoundedRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/dc_bounded_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        // The V-actuated benchmark set.
        std::ofstream(folder_ + "/sys.ini")
            << "271\n3.6\n2\n250\n1\n2\n-3\n4\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    Measured study(const std::vector<std::string>& arguments, int signal = 0, double cpu = 0) const
    {
        return run_measured(arguments, folder_, signal, cpu);
    }
    std::string read(const std::string& name) const { return read_text(folder_ + "/" + name); }

    std::string folder_;
};

// One worker's state is about 170 KB: a thousand of them are far above this.
constexpr long Worker_Slack_Kb = 32 * 1024;

TEST_F(BoundedRequests, WorkersAreCreatedOnlyForTheComputationsThereAre)
{
    const std::vector<std::string> map = {"map", "--x", "Marker=0.1:0.9:3", "--csv", "map.csv", "--jobs"};
    auto with_jobs = [&](const char* jobs) {
        std::vector<std::string> arguments = map;
        arguments.push_back(jobs);
        return study(arguments);
    };
    const Measured one = with_jobs("1");
    ASSERT_EQ(one.exit_code, 0) << one.err;
    const std::string one_csv = read("map.csv");
    const Measured most = with_jobs("1024");  // the most allowed, for 3 points
    ASSERT_EQ(most.exit_code, 0) << most.err;
    EXPECT_EQ(read("map.csv"), one_csv) << "the same map on any number of workers";
    EXPECT_EQ(data_rows(one_csv), 3u);
    EXPECT_LT(most.peak_kb - one.peak_kb, Worker_Slack_Kb)
        << "peak " << most.peak_kb << " KB with --jobs 1024 against " << one.peak_kb << " KB with 1";

    // robust's nominal plant alone is one computation too, and a search on it hands over a
    // few settings at a time.
    const Measured robust = study({"robust", "--jobs", "1024", "--csv", "plants.csv"});
    ASSERT_EQ(robust.exit_code, 0) << robust.err;
    EXPECT_LT(robust.peak_kb - one.peak_kb, Worker_Slack_Kb) << "peak " << robust.peak_kb << " KB";
    const Measured tune =
        study({"tune", "--free", "D_Factor", "--budget", "8", "--jobs", "1024", "--ini-out", "tuned.ini"});
    ASSERT_EQ(tune.exit_code, 0) << tune.err;
    EXPECT_LT(tune.peak_kb - one.peak_kb, Worker_Slack_Kb) << "peak " << tune.peak_kb << " KB";
}

TEST_F(BoundedRequests, RequestsBeyondTheirMaximaAreRefusedBeforeAnythingIsComputed)
{
    const Measured baseline = study({"map", "--x", "Marker=0.1:0.9:2", "--csv", "map.csv"});
    ASSERT_EQ(baseline.exit_code, 0) << baseline.err;
    std::filesystem::remove(folder_ + "/map.csv");

    struct Case {
        std::vector<std::string> arguments;
        const char* message;  // the whole line but the program's name
    };
    const Case cases[] = {
        {{"map", "--x", "Marker=0.1:0.9:3", "--jobs", "100000", "--csv", "out.csv"},
         "map: --jobs 100000: expected a whole number of threads from 0 to 1024, e.g. --jobs 4"},
        {{"robust", "--jobs", "4294967296", "--csv", "out.csv"},
         "robust: --jobs 4294967296: expected a whole number of threads from 0 to 1024, e.g. --jobs 4"},
        {{"tune", "--budget", "1000000000", "--ini-out", "out.ini"},
         "tune: --budget 1000000000: expected a whole number of settings from 0 to 100000, e.g. --budget "
         "600"},
        {{"tune", "--budget", "100001", "--ini-out", "out.ini"},
         "tune: --budget 100001: expected a whole number of settings from 0 to 100000, e.g. --budget 600"},
        {{"robust", "--margin", "D_Int_Err=2", "--samples", "100001", "--csv", "out.csv"},
         "robust: --samples 100001: expected a whole number of plants from 1 to 100000, e.g. --samples 200"},
        {{"tune", "--margin", "D_Int_Err=2", "--samples", "18446744073709551616", "--ini-out", "out.ini"},
         "tune: --samples 18446744073709551616: expected a whole number of plants from 1 to 100000, e.g. "
         "--samples 200"},
        {{"map", "--x", "Marker=0:1:1000001", "--csv", "out.csv"},
         "map: --x 'Marker=0:1:1000001': count must be a whole number from 2 to 1000000 "
         "(FIELD=start:stop:count, e.g. P_Factor=0:200:41)"},
        {{"map", "--x", "P_Factor=0:999:1000", "--y", "Marker=0:1:1001", "--csv", "out.csv"},
         "map: --x, --y: more than 1000000 points; use fewer points"},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& word : c.arguments) {
            name += word + " ";
        }
        SCOPED_TRACE(name);
        const Measured run = study(c.arguments);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err, std::string("diameter_study ") + c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(folder_ + "/out.csv"));
        EXPECT_FALSE(std::filesystem::exists(folder_ + "/out.ini"));
        // Refused before the workers, the design or the grid's rows are made.
        EXPECT_LT(run.peak_kb, baseline.peak_kb + 8 * 1024) << "peak " << run.peak_kb << " KB";
    }
}

TEST_F(BoundedRequests, TheLargestMapKeepsOnlyWhatItComputes)
{
    // The largest grid, one point in 100000 of it computed: what the map holds for the
    // grid itself (its values, the points to compute) stays small.
    const Measured small = study({"map", "--x", "P_Factor=0:999:10", "--y", "Marker=0:1:1000", "--shard",
                                  "7/1000", "--jobs", "2", "--csv", "small.csv"});
    ASSERT_EQ(small.exit_code, 0) << small.err;
    const Measured largest = study({"map", "--x", "P_Factor=0:999:1000", "--y", "Marker=0:1:1000", "--shard",
                                    "7/100000", "--jobs", "2", "--csv", "part.csv"});
    ASSERT_EQ(largest.exit_code, 0) << largest.err;
    const std::string csv = read("part.csv");
    EXPECT_EQ(data_rows(csv), 10u) << csv.substr(0, 400);
    EXPECT_NE(csv.find("\n7,0.900900900901,"), std::string::npos);
    EXPECT_LT(largest.peak_kb - small.peak_kb, 24 * 1024)
        << "peak " << largest.peak_kb << " KB for the largest grid against " << small.peak_kb << " KB";
}

TEST_F(BoundedRequests, TheLargestSearchStopsOnCtrlCWithWhatItFound)
{
    const Measured small = study({"tune", "--free", "D_Factor", "--budget", "8", "--jobs", "2"});
    ASSERT_EQ(small.exit_code, 0) << small.err;
    // Stopped among the thousands of settings of its samples.
    const Measured largest =
        study({"tune", "--free", "D_Factor", "--budget", "100000", "--jobs", "2", "--ini-out", "tuned.ini"},
              SIGINT, 1.0);
    EXPECT_EQ(largest.exit_code, 130) << largest.err;
    EXPECT_EQ(largest.out.rfind("# incomplete: ", 0), 0u) << largest.out.substr(0, 200);
    EXPECT_NE(largest.out.find("Ctrl-C stopped the search"), std::string::npos) << largest.out;
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/tuned.ini"));
    EXPECT_LT(largest.peak_kb - small.peak_kb, Worker_Slack_Kb)
        << "peak " << largest.peak_kb << " KB with the largest budget against " << small.peak_kb << " KB";
}

}  // namespace
