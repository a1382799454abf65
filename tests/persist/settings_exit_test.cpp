// The exit step: untouched when nothing changed, rewritten whole when anything did, and a
// failed write leaves the old file as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include <unistd.h>

#include "persist/settings_file.h"
#include "persist/settings_writer.h"
#include "persist_test_support.h"
#include "support/child_process.h"

using dc::persist::load_settings;
using dc::persist::save_settings_on_exit;
using dc::persist::settings_file_text;
using dc::persist::visit_persisted_fields;

using dc::model::ProcessState;

namespace {

// Every value lies within its clamp and is written in the form the writer uses. Loading and saving
// therefore gives back the same bytes, apart from fields a test changes.
const QByteArray Stored = lines({"577", "3.6", "2", "80", "2", "1.5", "-2.5", "3", "20", "100", "10", "0.5",
                                 "100", "1.25", "-4095", "0.125", "3.59"});

class ExitStep : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, so it has to be declared after it.
    QString path = dir.filePath("sys.ini");
    std::unique_ptr<ProcessState> state = fresh_state();

    void SetUp() override
    {
        write_bytes(path, Stored);
        // After this each field equals its snapshot, which is the unchanged state that every test
        // starts from.
        load_settings(*state, path, {});
    }

    // Hidden files are listed as well, so that a leftover temporary file with a leading dot would
    // be seen.
    QStringList files_in_folder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(ExitStep, UnchangedValuesLeaveTheFileUntouched)
{
    // The exit step compares fields with snapshots and not with the file. Text that the writer
    // would never produce shows whether it wrote at all.
    write_bytes(path, "not rewritten");
    save_settings_on_exit(*state, path);
    EXPECT_EQ(read_bytes(path), "not rewritten");

    // A zero of the other sign is the same number.
    write_bytes(path, lines({"0", "3.6", "2", "80", "2", "0", "-2.5", "3", "20", "100", "10", "0.5", "100",
                             "1.25", "0", "0", "3.59"}));
    state = fresh_state();
    load_settings(*state, path, {});
    write_bytes(path, "not rewritten");
    // 0.0 and -0.0 compare equal although their bits and their texts differ, so the comparison has
    // to be one of numbers.
    state->sumError = -0.0;
    state->pid_out_msk = -0.0;
    save_settings_on_exit(*state, path);
    EXPECT_EQ(read_bytes(path), "not rewritten");
}

TEST_F(ExitStep, AnyOneChangedFieldRewritesTheWholeFile)
{
    // Restored at the start of each of the 34 rounds, so that exactly one field differs from its
    // snapshot.
    const auto loaded = std::make_unique<ProcessState>(*state);
    for (int changed = 0; changed < 17; ++changed) {
        for (const bool as_nan : {false, true}) {
            SCOPED_TRACE(testing::Message() << "field " << changed + 1 << (as_nan ? " NaN" : " +1"));
            *state = *loaded;
            int index = 0;
            visit_persisted_fields(*state, [&](auto& field, auto&) {
                // The visit goes on through all the fields, so the others are passed over by
                // count. The second argument stays as it was, which creates the difference.
                if (index++ != changed) {
                    return;
                }
                // decltype(field) is a reference type. Without removing the reference no field
                // would match double, and the NaN rounds would silently repeat the +1 rounds.
                if constexpr (std::is_same_v<std::remove_reference_t<decltype(field)>, double>) {
                    field = as_nan ? std::numeric_limits<double>::quiet_NaN() : field + 1;
                } else {
                    field += 1;  // an unsigned field has no NaN
                }
            });
            write_bytes(path, "old");
            save_settings_on_exit(*state, path);
            EXPECT_EQ(read_bytes(path), settings_file_text(*state));
        }
    }
}

TEST_F(ExitStep, NaNInBothFieldAndSnapshotStillCountsAsChanged)
{
    state->D_Ext_Last = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal even to itself, so copying it into the snapshot does not make the two match.
    state->D_Ext_Last_Tmp = state->D_Ext_Last;
    write_bytes(path, "old");
    save_settings_on_exit(*state, path);
    EXPECT_EQ(read_bytes(path), Stored.left(Stored.lastIndexOf("3.59")) + "NaN\n");
}

TEST_F(ExitStep, NaNAtExitReadsAsZeroFromThatFieldOnAtTheNextStart)
{
    state->sumError = std::numeric_limits<double>::quiet_NaN();
    save_settings_on_exit(*state, path);

    auto next = fresh_state();
    load_settings(*next, path, {});
    EXPECT_EQ(next->pid_out_msk, -4095);
    EXPECT_EQ(next->sumError, 0);
    EXPECT_EQ(next->D_Ext_Last, 0);
}

TEST_F(ExitStep, AfterTheCreatePathTheFileIsAlwaysRewritten)
{
    // Without a file the load assigns the defaults and takes no snapshots. Fields such as D_Ext,
    // 3.6 against 0, then count as changed at exit.
    QFile::remove(path);
    state = fresh_state();
    load_settings(*state, path, {});
    write_bytes(path, "old");
    save_settings_on_exit(*state, path);
    EXPECT_EQ(read_bytes(path), "0\n3.6\n2\n1\n1\n0\n0\n0\n20\n100\n10\n0.5\n0\n0\n0\n0\n3.6\n");
}

TEST_F(ExitStep, FailedWriteKeepsTheOldFile)
{
    state->D_Ext = 4.2;
    {
        // In force until the end of the block. Eight bytes hold no more than "577" and "4.2" with
        // their line ends.
        const FileSizeLimit limit(8);  // the new content cannot be written in full
        save_settings_on_exit(*state, path);
    }
    EXPECT_EQ(read_bytes(path), Stored);
    EXPECT_EQ(files_in_folder(), QStringList{"sys.ini"});  // no temporary file left behind

    // Without the limit the same step succeeds.
    save_settings_on_exit(*state, path);
    // The failed attempt must leave the difference between D_Ext and its snapshot in place, or
    // this second call would find nothing to write.
    EXPECT_EQ(read_bytes(path), settings_file_text(*state));
}

TEST_F(ExitStep, CreatePathThatCannotWriteLeavesNoPartialFile)
{
    QFile::remove(path);
    state = fresh_state();
    {
        const FileSizeLimit limit(8);
        // The default file takes 44 bytes, so creating it fails under the limit, yet the defaults
        // must still reach the state.
        load_settings(*state, path, {});
    }
    EXPECT_EQ(state->D_Ext, 3.6);
    EXPECT_TRUE(files_in_folder().isEmpty());
}

TEST_F(ExitStep, FolderWithoutWritePermissionStillRewritesAWritableFile)
{
    state->D_Ext = 4.2;
    // The child may run as a user who neither owns the file nor shares its group, so the rights of
    // others decide.
    constexpr auto everyone_reads_and_writes = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Execute permission lets the child reach the file by its path. Without write permission no
    // new file can be put beside it, so the save has to write into the existing one.
    constexpr auto no_one_writes = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(path, everyone_reads_and_writes));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), no_one_writes));
    constexpr int folder_out_of_reach = 3;
    // Root passes every permission check: the child goes on as the user nobody.
    const ChildEnd end = run_in_child([&] {
        // The group has to go first: once the user is no longer root, the process may not change
        // its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            return 2;
        }
        // access() judges by the real user, which setuid() called by root changes too. A folder
        // further up may still bar the way, and that says nothing about the save.
        if (access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0) {
            return folder_out_of_reach;
        }
        if (access(QFile::encodeName(dir.path()).constData(), W_OK) == 0) {
            return 4;  // the folder would not show the case
        }
        save_settings_on_exit(*state, path);
        return 0;
    });
    // Given back before any assertion or skip can leave the test, because the temporary folder
    // cannot be emptied and removed without it.
    QFile::setPermissions(dir.path(), no_one_writes | QFileDevice::WriteOwner);
    if (end.exited && end.exit_code == folder_out_of_reach) {
        GTEST_SKIP() << "the user nobody cannot reach the temporary folder " << dir.path().toStdString();
    }
    ASSERT_TRUE(exited_with_zero(end)) << end;
    // The child wrote the file, while the parent's state still holds the same 4.2, so its text is
    // what the file must contain.
    EXPECT_EQ(read_bytes(path), settings_file_text(*state));
    EXPECT_EQ(files_in_folder(), QStringList{"sys.ini"});
}

TEST_F(ExitStep, MissingFolderIsPassedOverSilently)
{
    state->D_Ext = 4.2;
    const QString unreachable = dir.filePath("missing/sys.ini");
    save_settings_on_exit(*state, unreachable);
    EXPECT_FALSE(QFile::exists(unreachable));
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
}

}  // namespace
