// A "sys.ini" that is not a regular file (FIFO, socket, device, folder) counts as not
// readable and is never written or replaced: the defaults, nothing created, no blocking.
// A symbolic link to a regular file is read and written through as before.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "persist/settings_file.h"
#include "persist_test_support.h"
#include "support/child_process.h"

using dc::persist::load_settings;
using dc::persist::save_settings_on_exit;
using dc::persist::SettingsLoadHooks;

namespace {

const std::vector<double> Defaults{0, 3.6, 2, 1, 1, 0, 0, 0, 20, 100, 10, 0.5, 0, 0, 0, 0, 3.6};

bool make_socket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);  // the socket's name stays in the folder
    return bound;
}

struct SpecialFile {
    const char* name;
    // Makes `path` (in `folder`); false when this system does not allow it.
    std::function<bool(const std::string& path, const std::string& folder)> make;
};

std::ostream& operator<<(std::ostream& out, const SpecialFile& kind) { return out << kind.name; }

const SpecialFile Special_Files[] = {
    {"Fifo", [](const std::string& path, const std::string&) { return mkfifo(path.c_str(), 0666) == 0; }},
    {"LinkToFifo",
     [](const std::string& path, const std::string& folder) {
         const std::string fifo = folder + "/pipe";
         return mkfifo(fifo.c_str(), 0666) == 0 && symlink(fifo.c_str(), path.c_str()) == 0;
     }},
    {"Socket", [](const std::string& path, const std::string&) { return make_socket(path); }},
    {"Folder", [](const std::string& path, const std::string&) { return mkdir(path.c_str(), 0777) == 0; }},
    // A null device of its own: a rewrite gone wrong must not reach the system's /dev/null.
    {"Device", [](const std::string& path,
                  const std::string&) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
};

// What a node is, compared before and after: the same node of the same kind.
struct Node {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t kind = 0;
    bool operator==(const Node&) const = default;
};

Node node_at(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return {};
    }
    return {info.st_dev, info.st_ino, static_cast<mode_t>(info.st_mode & S_IFMT)};
}

class NotARegularFile : public ::testing::TestWithParam<SpecialFile> {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("sys.ini");
};

TEST_P(NotARegularFile, LoadsTheDefaultsWithoutBlockingAndIsNeverReplaced)
{
    const std::string name = QFile::encodeName(path).toStdString();
    if (!GetParam().make(name, QFile::encodeName(dir.path()).toStdString())) {
        GTEST_SKIP() << "this system does not let the test make a " << GetParam().name;
    }
    const Node before = node_at(name);
    const QStringList entries_before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    // In a child with a deadline: an open that waited for a writer would stop the test run.
    const ChildEnd end = run_in_child(
        [&] {
            auto state = fresh_state();
            int fields_handed_over = 0;
            SettingsLoadHooks hooks;
            hooks.field_loaded = [&fields_handed_over](auto&&...) { ++fields_handed_over; };
            load_settings(*state, path, hooks);
            if (persisted_values(*state) != Defaults || fields_handed_over != 0) {
                return 1;
            }
            if (persisted_snapshots(*state) != std::vector<double>(17, 0.0)) {
                return 2;  // as on the create path: the exit step finds every value changed ...
            }
            save_settings_on_exit(*state, path);  // ... and still must not write
            return 0;
        },
        std::chrono::seconds(60));

    EXPECT_TRUE(exited_with_zero(end)) << end;
    EXPECT_TRUE(node_at(name) == before) << "sys.ini was replaced";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              entries_before);
}

INSTANTIATE_TEST_SUITE_P(Settings, NotARegularFile, ::testing::ValuesIn(Special_Files),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsLinkedFile, ALinkToARegularFileIsReadAndWrittenThrough)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("kept.ini");
    const QString path = dir.filePath("sys.ini");
    write_bytes(target, lines({"0", "3.6", "2", "80", "1", "0", "0", "0", "20", "100", "10", "0.5", "100",
                               "1.25", "0", "0", "3.6"}));
    ASSERT_TRUE(QFile::link(target, path));
    auto state = fresh_state();
    load_settings(*state, path, {});
    EXPECT_EQ(state->Speed_Max, 80);

    state->Speed_Max = 90;
    save_settings_on_exit(*state, path);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(read_bytes(target).startsWith("0\n3.6\n2\n90\n"));
}

}  // namespace
