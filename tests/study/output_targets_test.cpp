// Where diameter_study's outputs go: every kind of output onto every kind of target (a new or
// an existing file, a link, a FIFO, devices, a folder, a full disk), appends side by side with
// the window's, and the signals that stop a study.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "model/process_state.h"
#include "persist/export_file.h"
#include "study_process.h"

using dc::persist::append_export;
using dc::persist::export_file_name;
using dc::persist::ExportResult;

using dc::model::ProcessState;

namespace {

// The file size limit of the full disk: smaller than every output, the settings file included.
constexpr rlim_t Full_Disk_Bytes = 16;

// The exit code stays -1 when the program did not start, ran out of time or was ended by a signal,
// so such a run can never pass for the 0 or 2 that the tests expect.
struct Outcome {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs diameter_study in `folder`; with `file_size_limit` the program runs under that limit
// and with SIGXFSZ as the system leaves it (its default action ends the process), so that the
// program must ignore the signal itself. `stdout_file` takes the standard output.
Outcome run_program(const QStringList& arguments, const QString& folder, rlim_t file_size_limit = 0,
                    const QString& stdout_file = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    if (!stdout_file.isEmpty()) {
        // With this redirect nothing reaches the pipe, so `outcome.out` stays empty and the caller
        // must look at the target itself.
        process.setStandardOutputFile(stdout_file, QIODevice::Truncate);
    }
    if (file_size_limit != 0) {
        // The modifier runs in the child before the program is loaded, so the limit never touches
        // the test process. Only the soft limit is lowered; the hard one is read first and put
        // back unchanged. The signal is reset because an ignored signal stays ignored in the new
        // program, and an inherited one would hide whether diameter_study ignores SIGXFSZ on its
        // own.
        process.setChildProcessModifier([file_size_limit] {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = file_size_limit;
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_DFL);
        });
    }
    process.start(QStringLiteral(STUDY_BINARY), arguments);
    Outcome outcome;
    if (!process.waitForStarted() || !process.waitForFinished(10 * 60 * 1000)) {
        ADD_FAILURE() << "diameter_study did not run: " << process.errorString().toStdString();
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    // exitCode() means something only after a normal exit. A run killed by SIGXFSZ, for instance,
    // becomes -1 here.
    outcome.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

// ---- the kinds of output ---------------------------------------------------------------

struct OutputKind {
    const char* name;
    const char* extension;  // of the target's name
    // A plain function pointer, which a lambda without captures converts to. The target is passed
    // as a bare name, since run_program() starts the program in the target's folder.
    QStringList (*arguments)(const QString& target);
    bool standard_output;  // the target is the program's standard output
    // When set, the old bytes must come first and a whole new output after them; otherwise the new
    // output must replace the old bytes completely.
    bool appends;          // an existing file keeps its bytes ahead of the new ones
};

const OutputKind Output_Kinds[] = {
    {"CSV", ".csv",
     [](const QString& t) {
         return QStringList{"map", "--x", "Marker=0:1:60", "--csv", t};
     },
     false, false},
    {"PNG", ".png",
     [](const QString& t) {
         return QStringList{"run", "--plot", t, "--size", "400x300"};
     },
     false, false},
    {"PDF", ".pdf",
     [](const QString& t) {
         return QStringList{"compare", "sys.ini", "sys.ini", "--plot", t, "--size", "400x300"};
     },
     false, false},
    {"export", ".txt",
     [](const QString& t) {
         return QStringList{"run", "--json", "--export", t};
     },
     false, true},
    {"ini-out", ".ini",
     [](const QString& t) {
         return QStringList{"run", "--json", "--ini-out", t};
     },
     false, false},
    {"standard output", ".out",
     [](const QString&) {
         return QStringList{"map", "--x", "Marker=0:1:60"};
     },
     true, false},
};

// The output's bytes as a whole, made once in a folder of their own onto a new file.
QByteArray reference_bytes(const OutputKind& kind)
{
    // Kept for the life of the test process under the kind's name, so each reference costs one run
    // however many targets are compared with it. Empty bytes mean not made yet, so a failed run is
    // tried again at the next call. The checks below are EXPECT because ASSERT can only be used in
    // a function that returns nothing.
    static std::map<std::string, QByteArray> made;
    QByteArray& bytes = made[kind.name];
    if (bytes.isEmpty()) {
        QTemporaryDir dir;
        QFile settings(dir.filePath("sys.ini"));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(V_Set);
        settings.close();
        const QString target = QStringLiteral("reference") + kind.extension;
        const Outcome outcome = run_program(kind.arguments(target), dir.path(), 0,
                                            kind.standard_output ? dir.filePath(target) : QString());
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err.toStdString();
        QFile file(dir.filePath(target));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    return bytes;
}

// Whether `bytes` are the whole output. The PDF and the export hold the time they were made.
bool is_whole_output(const OutputKind& kind, const QByteArray& bytes)
{
    const QByteArray reference = reference_bytes(kind);
    if (QByteArray(kind.name) == "PDF") {
        // Two PDFs of the same picture need not match byte for byte, so the start, the end marker
        // and a length within 64 bytes of the reference stand in for equality. A file cut short
        // loses its %%EOF.
        return bytes.startsWith("%PDF") && bytes.trimmed().endsWith("%%EOF") &&
               std::abs(bytes.size() - reference.size()) < 64;
    }
    if (QByteArray(kind.name) == "export") {
        // The time has a fixed width (whole_blocks() expects 8 characters), so the length must
        // match exactly although the bytes may differ.
        return bytes.size() == reference.size() && bytes.startsWith("#\n") && bytes.endsWith("\n\n");
    }
    return bytes == reference;
}

// ---- the kinds of target -----------------------------------------------------------------

enum class Target { NewFile, ExistingFile, LinkToFile, Fifo, NullDevice, FullDevice, Folder, FullDisk };

struct TargetKind {
    Target target;
    const char* name;
};

const TargetKind Target_Kinds[] = {
    {Target::NewFile, "new file"},
    {Target::ExistingFile, "existing file"},
    {Target::LinkToFile, "link to a file"},
    {Target::Fifo, "FIFO"},
    {Target::NullDevice, "null device"},
    {Target::FullDevice, "full device"},
    {Target::Folder, "folder"},
    {Target::FullDisk, "full disk"},
};

// GoogleTest finds this function by its name and prints the parameter with it; without it a
// failure would show the struct's raw bytes.
void PrintTo(const TargetKind& kind, std::ostream* out) { *out << kind.name; }

// These 10 bytes fit below Full_Disk_Bytes (16), so an append on the full disk could still get 6
// bytes in before it fails. The full disk case expects exactly these bytes afterwards, so such a
// partial block must not stay behind.
const QByteArray Old_Bytes = "old bytes\n";

// The kind of entry and its device numbers as text, such as "20000 1,3" for a null device;
// permissions are masked out. lstat() does not follow links, so a link replaced by a regular file
// gives another text.
std::string file_type(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return "missing";
    }
    std::ostringstream text;
    text << std::oct << (info.st_mode & S_IFMT) << std::dec << " " << major(info.st_rdev) << ","
         << minor(info.st_rdev);
    return text.str();
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one. Opening follows
    // links.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Reads a FIFO to its end on a thread of its own, so that the program's open finds a reader.
class FifoReader {
public:
    // The thread starts in the constructor's body, when all members exist. It alone writes
    // `bytes_` until finish() has joined it, which is why no lock is needed.
    explicit FifoReader(const QString& path) : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this] {
            // This blocks until some process opens the FIFO for writing, so it cannot be done on
            // the test's own thread.
            const int fd = ::open(path_.constData(), O_RDONLY);
            if (fd < 0) {
                return;
            }
            char chunk[65536];
            // read() gives 0 once the last writer has closed its end, which ends the loop; an
            // error ends it too.
            for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
                bytes_.append(chunk, n);
            }
            ::close(fd);
        });
    }
    // What came through; a reader that no writer ever opened is let go.
    QByteArray finish()
    {
        // If the reader still waits in its open(), this open lets it through, and the close right
        // after gives it an end of file with no bytes. If the reader has already finished, a
        // non-blocking open for writing fails at once instead of hanging, and there is nothing to
        // close.
        const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
        }
        thread_.join();
        return bytes_;
    }
    // Destroying a std::thread that is still joinable ends the whole process, so a reader that
    // nobody finished is finished here.
    ~FifoReader()
    {
        if (thread_.joinable()) {
            finish();
        }
    }

private:
    QByteArray path_;
    QByteArray bytes_;
    std::thread thread_;
};

class OutputTargets : public ::testing::TestWithParam<TargetKind> {};

// One test per target, which goes through all kinds of output. Each kind gets a fresh folder, so
// that the list of entries at the end shows what this one run left there. The steps are: prepare
// the target, note its type, run, check exit code and bytes, then check that the type and the
// folder's entries are as expected.
TEST_P(OutputTargets, EveryOutputIsWrittenWholeOrReportedAndTheTargetStaysWhatItWas)
{
    const Target target = GetParam().target;
    for (const OutputKind& kind : Output_Kinds) {
        SCOPED_TRACE(kind.name);
        if (target == Target::Folder && kind.standard_output) {
            continue;  // a shell cannot give a folder as standard output
        }
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const auto path = [&](const QString& name) { return dir.filePath(name); };
        QFile settings(path("sys.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(V_Set);
        settings.close();

        const QString name = QStringLiteral("target") + kind.extension;
        const QString file_name = QStringLiteral("file") + kind.extension;  // what a link names
        // What the folder must hold after the run, nothing more and nothing less. The target's
        // name is in it even for a new file, because the run has to create it.
        QStringList entries = {"sys.ini", name};
        switch (target) {
        case Target::NewFile:
            break;
        case Target::ExistingFile:
        // The full disk begins with an existing file, so that there are bytes to lose. The braces
        // matter: `old` is closed, and its bytes flushed, at their end, before the program runs.
        case Target::FullDisk: {
            QFile old(path(name));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(Old_Bytes);
            break;
        }
        case Target::LinkToFile: {
            QFile old(path(file_name));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(Old_Bytes);
            old.close();
            // The link holds a bare name, which the system resolves from the link's own folder.
            ASSERT_EQ(::symlink(QFile::encodeName(file_name).constData(),
                                QFile::encodeName(path(name)).constData()),
                      0);
            entries << file_name;
            break;
        }
        case Target::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0644), 0);
            break;
        case Target::NullDevice:
        case Target::FullDevice: {
            // A device node of the test's own inside the temporary folder. A program that replaced
            // its target by a new file would hit this node and not the system's, and file_type()
            // would show it.
            const dev_t number = makedev(1, target == Target::NullDevice ? 3 : 7);
            if (::mknod(QFile::encodeName(path(name)).constData(), S_IFCHR | 0666, number) != 0) {
                // The skip leaves the whole test for this target, not just this kind of output.
                GTEST_SKIP() << "mknod needs root (" << std::strerror(errno)
                             << "): the device rows are left out";
            }
            break;
        }
        case Target::Folder:
            ASSERT_TRUE(QDir(dir.path()).mkdir(name));
            break;
        }
        const std::string type_before = file_type(path(name));

        std::unique_ptr<FifoReader> reader;
        // The reader must exist before the program starts, as opening a FIFO for writing waits for
        // one. finish() comes after the run, when all the program wrote is in the FIFO or already
        // read.
        if (target == Target::Fifo) {
            reader = std::make_unique<FifoReader>(path(name));
        }
        const Outcome outcome =
            run_program(kind.arguments(name), dir.path(), target == Target::FullDisk ? Full_Disk_Bytes : 0,
                        kind.standard_output ? path(name) : QString());
        const QByteArray through_fifo = reader ? reader->finish() : QByteArray();

        const QString err = QString::fromUtf8(outcome.err);
        // How the messages must name the target: the name in quotes just as it was given on the
        // command line, or the words for standard output.
        const QString shown = kind.standard_output ? "standard output" : "'" + name + "'";
        switch (target) {
        case Target::NewFile:
        case Target::ExistingFile:
        case Target::LinkToFile: {
            ASSERT_EQ(outcome.exit_code, 0) << err.toStdString();
            const QByteArray bytes = read_file(path(target == Target::LinkToFile ? file_name : name));
            // For an export onto an existing file the first 10 bytes must be the old ones and the
            // rest a whole block. For the other kinds `kept` is empty, so one leftover old byte
            // makes the comparison fail.
            const QByteArray kept = kind.appends && target != Target::NewFile ? Old_Bytes : QByteArray();
            EXPECT_TRUE(bytes.startsWith(kept));
            EXPECT_TRUE(is_whole_output(kind, bytes.mid(kept.size())))
                << bytes.size() << " bytes: " << bytes.left(80).toStdString();
            break;
        }
        case Target::Fifo:
            ASSERT_EQ(outcome.exit_code, 0) << err.toStdString();
            EXPECT_TRUE(is_whole_output(kind, through_fifo))
                << through_fifo.size() << " bytes through the FIFO";
            break;
        case Target::NullDevice:
            EXPECT_EQ(outcome.exit_code, 0) << err.toStdString();
            break;
        case Target::FullDevice:
            EXPECT_EQ(outcome.exit_code, 2);
            EXPECT_TRUE(err.contains("cannot write " + shown + ": " + std::strerror(ENOSPC)))
                << err.toStdString();
            break;
        case Target::Folder:
            EXPECT_EQ(outcome.exit_code, 2);
            EXPECT_TRUE(err.contains("'" + name + "' is a folder")) << err.toStdString();
            break;
        case Target::FullDisk:
            // A write beyond the limit gives EFBIG only if SIGXFSZ is ignored. Left at its default
            // the signal would end the program, and the exit code here would be -1.
            EXPECT_EQ(outcome.exit_code, 2);
            EXPECT_TRUE(err.contains("cannot write " + shown + ": " + std::strerror(EFBIG)))
                << err.toStdString();
            if (!kind.standard_output) {  // the shell, not the program, empties standard output's file
                EXPECT_EQ(read_file(path(name)), Old_Bytes);
            }
            break;
        }
        if (outcome.exit_code == 2) {
            // One line of the program's (the pictures' toolkit may add notes of its own).
            EXPECT_EQ(err.count("diameter_study "), 1) << err.toStdString();
            // strerror() gives this text for a number it does not know, a sign that the message
            // was built from something other than the failed call's errno.
            EXPECT_FALSE(err.contains("Unknown error")) << err.toStdString();
        }
        // Writing a temporary file and renaming it over the target would turn a link, a FIFO or a
        // device into a regular file; this comparison catches that. A new file has no earlier type
        // to keep.
        if (target != Target::NewFile) {
            EXPECT_EQ(file_type(path(name)), type_before) << "the target is no longer what it was";
        }
        // Hidden brings in temporary files with a leading dot, and System the FIFOs and devices,
        // which Qt leaves out otherwise.
        QStringList now =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        now.sort();
        entries.sort();
        EXPECT_EQ(now, entries) << "stray entries";
        if (target == Target::LinkToFile) {
            EXPECT_EQ(QFileInfo(path(name)).symLinkTarget(), QFileInfo(path(file_name)).absoluteFilePath());
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ
// from each other: "link to a file" becomes "link_to_a_file".
INSTANTIATE_TEST_SUITE_P(Targets, OutputTargets, ::testing::ValuesIn(Target_Kinds),
                         [](const ::testing::TestParamInfo<TargetKind>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = c == ' ' ? '_' : c;
                             }
                             return name;
                         });

// ---- appends side by side ----------------------------------------------------------------

// The blocks of an export file, each checked whole: "#", a time, the header, rows numbered
// 0, 1, ... of six fields, an empty line. -1 at the first broken block.
int whole_blocks(const QByteArray& bytes)
{
    // A file that ends in a newline gives one empty last element. A single block of two rows
    // splits into 7: `i` goes from 0 to 3, over the rows to 5, past the empty line to 6, and the
    // loop ends with one block. An empty file gives 0 blocks.
    const QList<QByteArray> lines = bytes.split('\n');
    int blocks = 0;
    qsizetype i = 0;
    while (i + 1 < lines.size()) {
        if (lines[i] != "#" || lines[i + 1].size() != 8 || !lines[i + 2].startsWith("N:")) {
            return -1;
        }
        i += 3;
        for (int row = 0; i < lines.size() && !lines[i].isEmpty(); ++row, ++i) {
            const QList<QByteArray> cells = lines[i].split('\t');
            // Rows of two writers mixed together break the numbering or the number of fields.
            if (cells.size() != 6 || cells[0] != QByteArray::number(row)) {
                return -1;
            }
        }
        if (i >= lines.size()) {
            return -1;
        }
        ++i;  // the empty line
        ++blocks;
    }
    // If the last block lacks its empty line, the loop takes the final empty element for it and
    // `i` ends one too far, so the result is -1.
    return i == lines.size() - 1 && lines.back().isEmpty() ? blocks : -1;
}

// Six processes and three threads append to one file at the same time. A block overwritten by
// another writer makes the count too small, and a torn or mixed one makes it -1.
TEST(ConcurrentExports, StudiesAndTheWindowsAppendFunctionNeverLoseABlock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("data"));
    QFile settings(dir.filePath("sys.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(V_Set);
    settings.close();
    std::tm day{};
    // std::tm counts years from 1900 and months from 0, so this is 15 June 2023.
    day.tm_year = 2023 - 1900;
    day.tm_mon = 5;
    day.tm_mday = 15;
    const QString file = export_file_name(day);  // the day's file, as the README's example names it

    // The window's writers append as long as studies run, so that the two meet.
    constexpr int Studies = 6;
    constexpr int Window_Writers = 3;
    std::vector<std::unique_ptr<QProcess>> studies;
    for (int s = 0; s < Studies; ++s) {
        // QProcess can be neither copied nor moved, so the vector holds pointers.
        studies.push_back(std::make_unique<QProcess>());
        studies.back()->setWorkingDirectory(dir.path());
        studies.back()->start(QStringLiteral(STUDY_BINARY), {"run", "--json", "--export", file});
    }
    std::atomic<bool> studies_done{false};
    std::atomic<int> written{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < Window_Writers; ++w) {
        // `w` is copied because the loop changes it while the threads run. The rest is shared by
        // reference and outlives the threads, which are joined below.
        writers.emplace_back([&, w] {
            auto state = std::make_unique<ProcessState>();
            state->Scale_M = 1 + w;  // blocks of several lengths
            // Each writer appends at least five blocks, and goes on after that until the last
            // study has ended.
            for (int b = 0; b < 5 || !studies_done.load(); ++b) {
                // The result selects which of the two counters goes up.
                ++(append_export(*state, day, dir.path()) == ExportResult::Written ? written : failed);
            }
        });
    }
    for (auto& study : studies) {
        // These checks must not leave the test early: the writers would still be running, and
        // destroying their joinable threads would end the process.
        EXPECT_TRUE(study->waitForFinished(10 * 60 * 1000));
        EXPECT_EQ(study->exitCode(), 0) << study->readAllStandardError().toStdString();
    }
    // This must come before the joins, or the writers would never leave their loops.
    studies_done.store(true);
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(whole_blocks(read_file(dir.filePath(file))), Studies + written.load());
    // One file only: both sides chose the same name for the day, and no temporary or lock file is
    // left beside it.
    EXPECT_EQ(QDir(dir.filePath("data")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// ---- signals -----------------------------------------------------------------------------

struct Stopped {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the study, lets it compute for `cpu` seconds of processor time (the handler is in
// place once the workers run), sends `signal` and collects the end.
Stopped stop_after(const QStringList& arguments, const QString& folder, double cpu, int signal)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(STUDY_BINARY), arguments);
    EXPECT_TRUE(process.waitForStarted());
    // Processor time and not elapsed time, so that on a busy machine the signal still comes after
    // the same amount of work.
    while (process.state() == QProcess::Running && cpu_seconds(process.processId()) < cpu) {
        QThread::msleep(20);
    }
    EXPECT_EQ(process.state(), QProcess::Running) << "the study ended before the signal; give it more work";
    ::kill(static_cast<pid_t>(process.processId()), signal);
    EXPECT_TRUE(process.waitForFinished(10 * 60 * 1000));
    Stopped stopped;
    // A program that handles the signal ends by itself with 128 plus its number, such as 143 for
    // SIGTERM (15). One that the signal kills gives -1, so the two are told apart.
    stopped.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    stopped.out = process.readAllStandardOutput();
    stopped.err = process.readAllStandardError();
    return stopped;
}

class StopSignals : public ::testing::TestWithParam<int> {};

TEST_P(StopSignals, MapRobustAndTuneWriteWhatWasDoneMarkedIncomplete)
{
    const int signal = GetParam();
    QTemporaryDir dir;
    QFile settings(dir.filePath("sys.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(V_Set);
    settings.close();
    const QString name = signal == SIGINT ? "Ctrl-C" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";

    {
        SCOPED_TRACE("map");
        const Stopped map =
            stop_after({"map", "--x", "Marker=0.05:0.95:2000", "--jobs", "1", "--csv", "map.csv"}, dir.path(),
                       0.3, signal);
        EXPECT_EQ(map.exit_code, 128 + signal) << map.err.toStdString();
        EXPECT_TRUE(read_file(dir.filePath("map.csv")).contains("\n# incomplete: "));
        EXPECT_TRUE(map.err.contains("interrupted by " + name.toUtf8())) << map.err.toStdString();
    }
    {
        SCOPED_TRACE("robust");
        const Stopped robust = stop_after(
            {"robust", "--margin", "D_Int_Err=2", "--samples", "2000", "--jobs", "1", "--csv", "plants.csv"},
            dir.path(), 0.3, signal);
        EXPECT_EQ(robust.exit_code, 128 + signal) << robust.err.toStdString();
        EXPECT_TRUE(robust.out.startsWith("# incomplete: ")) << robust.out.left(200).toStdString();
        EXPECT_TRUE(robust.out.contains("interrupted by " + name.toUtf8()));
        const QByteArray csv = read_file(dir.filePath("plants.csv"));
        EXPECT_TRUE(csv.contains("\n# incomplete: ")) << csv.left(300).toStdString();
        // As many plant rows as the mark says were done.
        const QRegularExpressionMatch done =
            QRegularExpression("# incomplete: (\\d+) of 2001 plants").match(QString::fromUtf8(csv));
        // The mark counts against 2001 plants, one more than --samples. Its first number is
        // compared with the lines that begin with a digit, which leaves out comments and the
        // header: "137 of 2001" needs exactly 137 such lines.
        ASSERT_TRUE(done.hasMatch());
        const QList<QByteArray> lines = csv.trimmed().split('\n');
        const qsizetype rows = std::count_if(lines.begin(), lines.end(), [](const QByteArray& line) {
            return !line.isEmpty() && line.front() >= '0' && line.front() <= '9';
        });
        EXPECT_EQ(rows, done.captured(1).toInt());
    }
    // The tune once without a stop, for how much processor time its scan and its search take.
    const QStringList tune = {"tune",   "--free", "D_Factor",  "--budget", "120",
                              "--jobs", "1",      "--ini-out", "tuned.ini"};
    // Static, so that tests for several signals in one process share a single measurement.
    static double whole_tune = 0;
    if (whole_tune == 0) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(STUDY_BINARY), tune);
        ASSERT_TRUE(process.waitForStarted());
        const qint64 pid = process.processId();
        double used = 0;
        // Each wait that runs out after 20 ms leads to another reading, and the largest one is
        // kept. The process id is taken beforehand because QProcess reports 0 once the process has
        // ended.
        while (!process.waitForFinished(20)) {
            used = std::max(used, cpu_seconds(pid));
        }
        ASSERT_EQ(process.exitCode(), 0);
        whole_tune = used;
    }
    // The scan is about a quarter of the budget: early is in it, two thirds in is the search.
    for (const double share : {0.05, 0.66}) {
        SCOPED_TRACE(share < 0.5 ? "tune in its scan" : "tune in its search");
        // The uncut run or the previous round has left this file; if it stayed, the check that it
        // exists would prove nothing.
        QFile::remove(dir.filePath("tuned.ini"));
        const Stopped tuned = stop_after(tune, dir.path(), share * whole_tune, signal);
        EXPECT_EQ(tuned.exit_code, 128 + signal) << tuned.err.toStdString();
        EXPECT_TRUE(tuned.out.startsWith("# incomplete: ")) << tuned.out.left(200).toStdString();
        EXPECT_TRUE(tuned.out.contains(name.toUtf8() + " stopped the search"));
        EXPECT_TRUE(QFile::exists(dir.filePath("tuned.ini"))) << "the best gains so far are written";
        // Where the signal came: the scan gives its settings only once whole.
        const QRegularExpressionMatch evaluated =
            QRegularExpression("search: (\\d+) settings evaluated").match(QString::fromUtf8(tuned.out));
        ASSERT_TRUE(evaluated.hasMatch()) << tuned.out.toStdString();
        // 30 is a quarter of the budget of 120, the scan's share: a stop in the scan must report
        // fewer settings, a stop in the search more.
        if (share < 0.5) {
            EXPECT_LT(evaluated.captured(1).toInt(), 30);
        } else {
            EXPECT_GT(evaluated.captured(1).toInt(), 30);
        }
    }
}

// Without this function the tests would be named by their index, and a failure would not tell
// which signal it was.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignals, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT    ? "SIGINT"
                                                : info.param == SIGTERM ? "SIGTERM"
                                                                        : "SIGHUP");
                         });

}  // namespace
