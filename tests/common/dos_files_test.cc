// The DOS file system on both disks: the real one in a temporary directory
// and the tests' one in memory. Every case here runs on both with the same
// expected results, so that the fake the other suites run on cannot drift
// from the real file system unseen.
#include "common/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <thread>

#include "common/execution_error.h"
#include "common/posix_disk.h"
#include "common/posix_files.h"
#include "fakes/memory_files.h"
#include "support/site_dir.h"
#include "support/site_runs.h"

namespace quelvan {
namespace {

enum class Where { Real, Memory };

std::string where_name(const ::testing::TestParamInfo<Where>& info) {
    return info.param == Where::Real ? "RealDisk" : "MemoryDisk";
}

// Planting goes through the Disk under the file system, so that both
// disks are laid out by the same calls; links and FIFOs, which Disk does
// not make, are made by each disk's own means.
class DosFilesTest : public ::testing::TestWithParam<Where> {
  protected:
    void SetUp() override {
        if (real()) {
            dir_.emplace();
            here_.emplace(dir_->path());
        }
    }
    void TearDown() override {
        real_files_.reset();
        here_.reset();
        dir_.reset();
    }

    bool real() const { return GetParam() == Where::Real; }
    Disk& disk() { return real() ? posix_disk() : static_cast<Disk&>(memory_); }

    // The file system as a run begins: the real one is made anew (its
    // look-up memory lasts one run), the one in memory keeps none.
    FileSystem& files() {
        if (!real())
            return memory_;
        real_files_ = make_posix_file_system();
        return *real_files_;
    }

    void mkdirs(const std::string& dir) {
        std::size_t slash = 0;
        while ((slash = dir.find('/', slash + 1)) != std::string::npos)
            disk().mkdir(dir.substr(0, slash));
        disk().mkdir(dir);
    }
    void write(const std::string& path, const std::string& bytes) {
        std::size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            mkdirs(path.substr(0, slash));
        std::unique_ptr<DiskFile> file;
        ASSERT_EQ(disk().open(path, OpenFor::Truncate, file), 0) << path;
        ASSERT_EQ(file->write(bytes), 0);
        ASSERT_EQ(file->close(), 0);
    }
    void plant_fifo(const std::string& path) {
        if (real())
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            memory_.others.insert(path);
    }
    void plant_link(const std::string& path, const std::string& target) {
        if (real())
            ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        else
            memory_.links[path] = target;
    }
    void set_mode(const std::string& path, unsigned mode) {
        if (real())
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        else
            memory_.modes[path] = mode;
    }
    void set_time(const std::string& path, std::int64_t seconds) {
        if (real()) {
            struct timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                        {static_cast<time_t>(seconds), 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        } else {
            memory_.times[path] = seconds;
        }
    }
    // The file's bytes under exactly this name, nothing when it is not a
    // regular file there.
    std::optional<std::string> raw(const std::string& path) {
        std::unique_ptr<DiskFile> file;
        if (disk().open(path, OpenFor::Read, file) != 0)
            return std::nullopt;
        std::string bytes;
        char buffer[256];
        std::size_t got = 0;
        while (file->read(buffer, sizeof buffer, got) == 0 && got > 0)
            bytes.append(buffer, got);
        return bytes;
    }
    FileKind raw_kind(const std::string& path) {
        FileInfo info;
        return disk().stat(path, info, Links::NoFollow) == 0 ? info.kind : FileKind::None;
    }

    // One database directory in lower case, and files under every
    // spelling the rule must choose between.
    void lay_out_names() {
        write("db/tech/TECH.001", "upper");
        write("db/tech/tech.002", "lower");
        write("db/tech/Tech.003", "mixed");
        write("db/tech/TECH.004", "upper twin");
        write("db/tech/tech.004", "lower twin");
        write("db/tech/tEch.005", "second mixed");
        write("db/tech/Tech.005", "first mixed");
        mkdirs("db/tech/SUB.DIR");
        plant_fifo("db/tech/PIPE.001");
        plant_link("db/tech/LINK.001", "TECH.001");
    }

    static int error_of(const std::function<void()>& step) {
        try {
            step();
        } catch (const ExecutionError& e) {
            return e.number();
        }
        return 0;
    }

    std::optional<test::TempDir> dir_;
    std::optional<test::ScopedCurrentDir> here_;
    std::unique_ptr<FileSystem> real_files_;
    fakes::MemoryFiles memory_;
};

INSTANTIATE_TEST_SUITE_P(BothDisks, DosFilesTest,
                         ::testing::Values(Where::Real, Where::Memory), where_name);

// Which file a path stands for, and what reading it gives.
TEST_P(DosFilesTest, ANameStandsForTheEntryTheRuleChooses) {
    lay_out_names();
    struct Case {
        const char* path;
        const char* bytes;  // nullptr: `error` instead
        int error;
        const char* on_disk;  // real_path
    };
    const Case cases[] = {
        // The exact spelling wins, then upper case, then lower case, then
        // the first mixed spelling in byte order.
        {"db/tech/TECH.001", "upper", 0, "db/tech/TECH.001"},
        {"DB/TECH/TECH.001", "upper", 0, "db/tech/TECH.001"},
        {"db/tech/tech.001", "upper", 0, "db/tech/TECH.001"},
        {"DB/TECH/TECH.002", "lower", 0, "db/tech/tech.002"},
        {"Db/Tech/tEcH.002", "lower", 0, "db/tech/tech.002"},
        {"DB/TECH/TECH.003", "mixed", 0, "db/tech/Tech.003"},
        {"db/tech/tech.004", "lower twin", 0, "db/tech/tech.004"},
        {"Db/Tech/Tech.004", "upper twin", 0, "db/tech/TECH.004"},
        {"DB/TECH/TECH.005", "first mixed", 0, "db/tech/Tech.005"},
        {"db/tech/tEch.005", "second mixed", 0, "db/tech/tEch.005"},
        // Backslashes are separators and a drive letter means nothing.
        {"DB\\TECH\\TECH.002", "lower", 0, "db/tech/tech.002"},
        {"c:DB\\TECH\\TECH.003", "mixed", 0, "db/tech/Tech.003"},
        // A link is followed.
        {"DB/TECH/LINK.001", "upper", 0, "db/tech/LINK.001"},
        // Missing: the file, or a directory on the way; names that match
        // nothing are kept as given.
        {"DB/TECH/MISSING.001", nullptr, error::file_not_found, "db/tech/MISSING.001"},
        {"NOWHERE/TECH.001", nullptr, error::path_not_found, "NOWHERE/TECH.001"},
        {"DB/NOWHERE/TECH.001", nullptr, error::path_not_found, "db/NOWHERE/TECH.001"},
        {"DB/TECH/TECH.001/X", nullptr, error::path_not_found, "db/tech/TECH.001/X"},
        // What is not a regular file: a FIFO reads as missing, a
        // directory is a file access error.
        {"DB/TECH/PIPE.001", nullptr, error::file_not_found, "db/tech/PIPE.001"},
        {"DB/TECH/SUB.DIR", nullptr, error::path_file_access_error, "db/tech/SUB.DIR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileSystem& fs = files();
        EXPECT_EQ(fs.real_path(c.path), c.on_disk);
        std::string bytes;
        EXPECT_EQ(error_of([&] { bytes = files().read_bytes(c.path); }), c.error);
        if (c.bytes) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

// The exists test is a directory search: only a plain upper-case bare
// name of a regular file is found.
TEST_P(DosFilesTest, TheExistsTestFindsOnlyPlainUpperCaseNamesOfRegularFiles) {
    lay_out_names();
    struct Case {
        const char* prefix;
        const char* bare;
        bool found;
    };
    const Case cases[] = {
        {"db/tech/", "TECH.001", true},     {"DB/TECH/", "TECH.002", true},
        {"DB\\TECH\\", "TECH.003", true},   {"C:DB/TECH/", "TECH.005", true},
        {"DB/TECH/", "LINK.001", true},     {"DB/TECH/", "tech.002", false},
        {"DB/TECH/", "Tech.003", false},    {"DB/TECH/", "TECH.*", false},
        {"DB/", "TECH/TECH.001", false},    {"DB/TECH/", "../TECH.001", false},
        {"DB/TECH/", "PIPE.001", false},    {"DB/TECH/", "SUB.DIR", false},
        {"DB/TECH/", "MISSING.001", false}, {"NOWHERE/", "TECH.001", false},
        {"DB/TE", "CH.001", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + c.bare);
        EXPECT_EQ(files().exists(c.prefix, c.bare), c.found);
        auto in = files().open_existing(c.prefix, c.bare);
        EXPECT_EQ(in != nullptr, c.found);
    }
}

TEST_P(DosFilesTest, ADirectorySearchGivesUpperCaseBareNamesOfRegularFilesInOrder) {
    lay_out_names();
    using V = std::vector<std::string>;
    EXPECT_EQ(files().find("DB/TECH/", "*.00?"), (V{"LINK.001", "TECH.001", "TECH.002",
                                                    "TECH.003", "TECH.004", "TECH.005"}));
    EXPECT_EQ(files().find("db\\tech\\", "t*.004"), (V{"TECH.004"}));
    EXPECT_EQ(files().find("NOWHERE/", "*"), V{});
}

// Writing finds the file the same way; a new file gets the name as built
// in the directory found.
TEST_P(DosFilesTest, AWriteGoesToTheFileTheRuleChooses) {
    lay_out_names();
    struct Case {
        const char* path;
        WriteMode mode;
        int error;
        const char* on_disk;  // where the bytes went
    };
    const Case cases[] = {
        {"DB/TECH/TECH.002", WriteMode::Truncate, 0, "db/tech/tech.002"},
        {"DB/TECH/TECH.003", WriteMode::Replace, 0, "db/tech/Tech.003"},
        {"DB/TECH/TECH.005", WriteMode::ReplaceNoSync, 0, "db/tech/Tech.005"},
        {"DB/TECH/NEW.001", WriteMode::Append, 0, "db/tech/NEW.001"},
        {"NOWHERE/NEW.001", WriteMode::Truncate, error::path_not_found, nullptr},
        {"DB/TECH/PIPE.001", WriteMode::Truncate, error::path_file_access_error, nullptr},
        {"DB/TECH/SUB.DIR", WriteMode::Truncate, error::path_file_access_error, nullptr},
        {"DB/TECH/SUB.DIR", WriteMode::Replace, error::path_file_access_error, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(error_of([&] {
                      auto out = files().open_output(c.path, c.mode);
                      out->write("new");
                      out->close();
                  }),
                  c.error);
        if (c.on_disk) {
            EXPECT_EQ(raw(c.on_disk), std::optional<std::string>("new"));
        }
    }
    // Nothing else was made, and no temporary file was left.
    std::vector<DirEntry> entries;
    ASSERT_EQ(files().list_directory("db/tech", entries), 0);
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"LINK.001", "NEW.001", "PIPE.001", "SUB.DIR",
                                        "TECH.001", "TECH.004", "Tech.003", "Tech.005",
                                        "tEch.005", "tech.002", "tech.004"}));
    EXPECT_EQ(raw("NOWHERE/NEW.001"), std::nullopt);
}

// The run's own reply and state files are only ever looked for exactly.
TEST_P(DosFilesTest, OwnedNamesAreLookedUpExactly) {
    write("n0call.out", "someone else's");
    FileSystem& fs = files();
    fs.own_exactly({"N0CALL.OUT"});
    EXPECT_FALSE(fs.exists("", "N0CALL.OUT"));
    auto out = fs.open_output("N0CALL.OUT", WriteMode::Append);
    out->write("reply");
    out->close();
    EXPECT_EQ(raw("N0CALL.OUT"), std::optional<std::string>("reply"));
    EXPECT_EQ(raw("n0call.out"), std::optional<std::string>("someone else's"));
}

TEST_P(DosFilesTest, InfoTellsKindSizeTimeAndMode) {
    lay_out_names();
    set_time("db/tech/TECH.001", 1000000000);
    set_mode("db/tech/TECH.001", 0640);
    FileInfo info = files().info("DB/TECH/TECH.001");
    EXPECT_EQ(info.kind, FileKind::Regular);
    EXPECT_EQ(info.size, 5u);
    EXPECT_EQ(info.modified, 1000000000);
    EXPECT_EQ(info.mode, 0640u);
    EXPECT_EQ(files().info("DB/TECH/").kind, FileKind::Directory);
    EXPECT_EQ(files().info("db\\tech\\sub.dir").kind, FileKind::Directory);
    EXPECT_EQ(files().info("DB/TECH/PIPE.001").kind, FileKind::Other);
    EXPECT_EQ(files().info("DB/TECH/PIPE.001").special, Special::Fifo);
    EXPECT_EQ(files().info("DB/TECH/TECH.001").special, Special::None);
    EXPECT_EQ(files().info("DB/TECH/LINK.001").kind, FileKind::Regular);
    EXPECT_EQ(files().info("DB/TECH/LINK.001", Links::NoFollow).kind, FileKind::Link);
    EXPECT_EQ(files().info("DB/TECH/MISSING.001").kind, FileKind::None);
    EXPECT_EQ(files().info("NOWHERE/X").kind, FileKind::None);
    EXPECT_EQ(files().info("DB/TECH/TECH.001/X").kind, FileKind::None);
}

TEST_P(DosFilesTest, AListingGivesEveryEntryAsOnDiskWithItsKind) {
    lay_out_names();
    std::vector<DirEntry> entries;
    ASSERT_EQ(files().list_directory("DB\\TECH\\", entries), 0);
    EXPECT_EQ(entries, (std::vector<DirEntry>{
                           {"LINK.001", FileKind::Link},
                           {"PIPE.001", FileKind::Other},
                           {"SUB.DIR", FileKind::Directory},
                           {"TECH.001", FileKind::Regular},
                           {"TECH.004", FileKind::Regular},
                           {"Tech.003", FileKind::Regular},
                           {"Tech.005", FileKind::Regular},
                           {"tEch.005", FileKind::Regular},
                           {"tech.002", FileKind::Regular},
                           {"tech.004", FileKind::Regular},
                       }));
    ASSERT_EQ(files().list_directory("", entries), 0);
    EXPECT_EQ(entries, (std::vector<DirEntry>{{"db", FileKind::Directory}}));
    EXPECT_EQ(files().list_directory("NOWHERE/", entries), ENOENT);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(files().list_directory("DB/TECH/TECH.001", entries), ENOTDIR);
}

TEST_P(DosFilesTest, DirectoriesAreMadeAsMkdirPAndRemovedWhenEmpty) {
    write("db/tech/TECH.001", "x");
    // Components that are there in some spelling are used, missing ones
    // made as given.
    EXPECT_EQ(files().make_directories("DB\\TECH\\New\\Deeper\\"), 0);
    EXPECT_EQ(raw_kind("db/tech/New/Deeper"), FileKind::Directory);
    EXPECT_EQ(files().make_directories("db/tech/NEW/DEEPER"), 0);  // there already
    EXPECT_EQ(raw_kind("db/tech/NEW"), FileKind::None);
    EXPECT_EQ(files().make_directories("DB/TECH/TECH.001/X"), ENOTDIR);

    EXPECT_EQ(files().remove_directory("DB/TECH/NEW"), ENOTEMPTY);
    EXPECT_EQ(files().remove_directory("DB/TECH/NEW/DEEPER/"), 0);
    EXPECT_EQ(raw_kind("db/tech/New/Deeper"), FileKind::None);
    EXPECT_EQ(raw_kind("db/tech/New"), FileKind::Directory);
    EXPECT_EQ(files().remove_directory("DB/TECH/NEW/DEEPER"), ENOENT);
    EXPECT_EQ(files().remove_directory("DB/TECH/TECH.001"), ENOTDIR);
}

// A file system that goes on being used sees the directories it made and
// removed: its look-up memory does not keep the old answers.
TEST_P(DosFilesTest, OneFileSystemSeesTheDirectoriesItMakesAndRemoves) {
    FileSystem& fs = files();
    EXPECT_EQ(fs.info("DB/TECH/").kind, FileKind::None);
    ASSERT_EQ(fs.make_directories("db/Tech"), 0);
    EXPECT_EQ(fs.info("DB/TECH/").kind, FileKind::Directory);
    auto out = fs.open_output("DB/TECH/X.001", WriteMode::Truncate);
    out->close();
    EXPECT_EQ(raw("db/Tech/X.001"), std::optional<std::string>(""));
    fs.remove("DB/TECH/X.001");
    ASSERT_EQ(fs.remove_directory("DB/TECH"), 0);
    EXPECT_EQ(fs.info("DB/TECH/").kind, FileKind::None);
    EXPECT_EQ(error_of([&] { fs.open_output("DB/TECH/X.001", WriteMode::Truncate); }),
              error::path_not_found);
}

TEST_P(DosFilesTest, ALockHeldMakesAnotherBusy) {
    write("db/tech/TECH.001", "x");
    TakenLock first =
        files().take_lock("DB/TECH/TECH.LCK", LockWait::no_wait(), Links::NoFollow, 0644);
    ASSERT_TRUE(first) << first.error;
    // Made in the directory found, under the name as given.
    EXPECT_EQ(raw("db/tech/TECH.LCK"), std::optional<std::string>(""));
    EXPECT_EQ(files().info("db/tech/TECH.LCK").mode, 0644u & ~0022u);

    TakenLock again = files().take_lock("db/tech/tech.lck", LockWait::no_wait());
    EXPECT_FALSE(again);
    EXPECT_EQ(again.error, EWOULDBLOCK);
    EXPECT_TRUE(again.opened);  // the lock failed, not the open
    TakenLock waited = files().take_lock("DB/TECH/TECH.LCK", LockWait::up_to(0.05));
    EXPECT_EQ(waited.error, EWOULDBLOCK);

    first.lock.reset();
    TakenLock after = files().take_lock("DB/TECH/TECH.LCK", LockWait::up_to(5));
    EXPECT_TRUE(after) << after.error;
}

// A lock tells whether its file is still the one its name leads to: once
// the name is removed, or made anew, the old lock stands nowhere. (On the
// disk in memory locks go by name, so a file made anew under the name
// carries the old lock on.)
TEST_P(DosFilesTest, ALockKnowsWhetherItsNameStillLeadsToItsFile) {
    TakenLock held = files().take_lock("USER.LCK", LockWait::no_wait());
    ASSERT_TRUE(held) << held.error;
    EXPECT_TRUE(held.lock->stands_at("USER.LCK"));
    EXPECT_FALSE(held.lock->stands_at("OTHER.LCK"));
    ASSERT_EQ(disk().unlink("USER.LCK"), 0);
    EXPECT_FALSE(held.lock->stands_at("USER.LCK"));
    write("USER.LCK", "");
    EXPECT_EQ(held.lock->stands_at("USER.LCK"), !real());
    TakenLock anew = files().take_lock("USER.LCK", LockWait::no_wait());
    if (real()) {
        ASSERT_TRUE(anew) << anew.error;  // a new file, with no lock on it
        EXPECT_TRUE(anew.lock->stands_at("USER.LCK"));
    }
}

TEST_P(DosFilesTest, ALockIsOnlyEverTakenOnARegularFile) {
    write("db/tech/TECH.001", "x");
    plant_fifo("db/tech/PIPE.LCK");
    plant_link("db/tech/LINK.LCK", "TECH.001");
    TakenLock fifo = files().take_lock("DB/TECH/PIPE.LCK", LockWait::no_wait());
    EXPECT_EQ(fifo.error, ENXIO);
    EXPECT_FALSE(fifo.opened);
    EXPECT_EQ(files().take_lock("DB/TECH/", LockWait::no_wait()).error, EISDIR);
    EXPECT_EQ(
        files().take_lock("DB/TECH/LINK.LCK", LockWait::no_wait(), Links::NoFollow).error,
        ELOOP);
    EXPECT_EQ(files().take_lock("NOWHERE/X.LCK", LockWait::no_wait()).error, ENOENT);
    EXPECT_TRUE(files().take_lock("DB/TECH/LINK.LCK", LockWait::no_wait()));
}

void note_signal(int) {}

// A wait until the lock is released goes on through a signal while
// keep_waiting says so, and ends with EINTR when it says no more.
TEST_P(DosFilesTest, AWaitUntilReleasedEndsWhenTheWaiterSaysSo) {
    TakenLock held = files().take_lock("USER.LCK", LockWait::no_wait());
    ASSERT_TRUE(held);
    int asked = 0;
    auto keep_waiting = [&] { return ++asked < 2; };
    if (!real()) {
        // Nothing in memory can let the lock go: the waiter is asked at
        // once whether to stop, and a wait that would go on for good is
        // refused.
        EXPECT_EQ(
            files()
                .take_lock("USER.LCK", LockWait::until_released([] { return false; }))
                .error,
            EINTR);
        EXPECT_EQ(
            files().take_lock("USER.LCK", LockWait::until_released(keep_waiting)).error,
            EDEADLK);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(files().take_lock("USER.LCK", LockWait::until_released()).error,
                  EDEADLK);
        return;
    }
    // A signal without SA_RESTART interrupts the flock, as bbshost's stop
    // signals do; it is sent again until the wait is over.
    struct sigaction note = {}, old = {};
    note.sa_handler = note_signal;
    sigemptyset(&note.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &note, &old), 0);
    std::atomic<bool> over{false};
    pthread_t waiter = ::pthread_self();
    std::thread poker([&] {
        while (!over) {
            ::pthread_kill(waiter, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    FileSystem& fs = files();
    TakenLock second = fs.take_lock("USER.LCK", LockWait::until_released(keep_waiting));
    over = true;
    poker.join();
    ::sigaction(SIGUSR1, &old, nullptr);
    EXPECT_FALSE(second);
    EXPECT_EQ(second.error, EINTR);
    EXPECT_EQ(asked, 2);
}

// Root may write into every directory, so only what root is refused too
// is tested here: a missing directory, a file with no execute bit. A
// directory without write permission is refused to other users only;
// that case belongs to a run as an unprivileged user.
TEST_P(DosFilesTest, PermissionsAreAskedOfTheEntryFound) {
    write("db/tech/TECH.001", "x");
    write("doors/RUN.EXE", "#!/bin/sh\n");
    set_mode("doors/RUN.EXE", 0755);
    EXPECT_TRUE(files().may_write_into("DB/TECH/"));
    EXPECT_TRUE(files().may_write_into(""));
    EXPECT_FALSE(files().may_write_into("NOWHERE/"));
    EXPECT_TRUE(files().may_execute("DOORS\\run.exe"));
    EXPECT_FALSE(files().may_execute("DB/TECH/TECH.001"));
    EXPECT_FALSE(files().may_execute("DOORS/MISSING.EXE"));
}

TEST_P(DosFilesTest, AnOpenWithoutLinksRefusesAFinalLink) {
    lay_out_names();
    EXPECT_EQ(lines_of(*files().open_input_no_link("DB/TECH/TECH.002")),
              std::vector<std::string>{"lower"});
    EXPECT_EQ(lines_of(*files().open_input("DB/TECH/LINK.001")),
              std::vector<std::string>{"upper"});
    EXPECT_EQ(error_of([&] { files().open_input_no_link("DB/TECH/LINK.001"); }),
              error::path_file_access_error);
    EXPECT_EQ(error_of([&] { files().open_input_no_link("DB/TECH/PIPE.001"); }),
              error::file_not_found);
    EXPECT_EQ(error_of([&] { files().open_input_no_link("DB/TECH/MISSING.001"); }),
              error::file_not_found);
}

TEST_P(DosFilesTest, TheDiskBelowTakesPathsExactly) {
    write("db/tech/TECH.001", "x");
    FileSystem& fs = files();
    EXPECT_EQ(&fs.disk(), &disk());
    FileInfo info;
    EXPECT_EQ(fs.disk().stat("DB/TECH/TECH.001", info, Links::Follow), ENOENT);
    EXPECT_EQ(fs.disk().stat("db/tech/TECH.001", info, Links::Follow), 0);
    int seen = 0;
    EXPECT_EQ(fs.disk().list("DB", [&](const std::string&, FileKind) { ++seen; }),
              ENOENT);
    EXPECT_EQ(seen, 0);
}

// dbfile takes FBB's lock on its import file by making the lock file: a
// new file is made once, and any entry with the name refuses the next.
TEST_P(DosFilesTest, ACreateNewMakesAFileOnlyWhereNothingIs) {
    std::unique_ptr<DiskFile> file;
    ASSERT_EQ(disk().open("MAIL.LCK", OpenFor::CreateNew, file), 0);
    EXPECT_EQ(file->write("x"), 0);
    EXPECT_EQ(file->close(), 0);
    EXPECT_EQ(raw("MAIL.LCK"), std::optional<std::string>("x"));
    EXPECT_EQ(disk().open("MAIL.LCK", OpenFor::CreateNew, file), EEXIST);
    EXPECT_EQ(raw("MAIL.LCK"), std::optional<std::string>("x"));
    ASSERT_EQ(disk().mkdir("FOLDER"), 0);
    EXPECT_EQ(disk().open("FOLDER", OpenFor::CreateNew, file), EEXIST);
    ASSERT_EQ(disk().unlink("MAIL.LCK"), 0);
    EXPECT_EQ(disk().open("MAIL.LCK", OpenFor::CreateNew, file), 0);
}

// bbshost opens a reply and removes it before it sends it: the open file
// keeps the bytes, and one open on a name renamed or replaced follows the
// file, not the name.
TEST_P(DosFilesTest, AnOpenFileKeepsItsBytesWhenItsNameGoes) {
    auto read_all = [](DiskFile& file) {
        std::string bytes;
        char buffer[4];
        std::size_t got = 0;
        while (file.read(buffer, sizeof buffer, got) == 0 && got > 0)
            bytes.append(buffer, got);
        return bytes;
    };
    write("REPLY.OUT", "the whole reply");
    write("OLD.TXT", "old bytes");
    write("NEW.TXT", "new bytes");
    std::unique_ptr<DiskFile> reply, old_file, moved;
    ASSERT_EQ(disk().open("REPLY.OUT", OpenFor::Read, reply), 0);
    ASSERT_EQ(disk().open("OLD.TXT", OpenFor::Read, old_file), 0);
    ASSERT_EQ(disk().open("NEW.TXT", OpenFor::Read, moved), 0);
    ASSERT_EQ(disk().unlink("REPLY.OUT"), 0);
    ASSERT_EQ(disk().rename("NEW.TXT", "OLD.TXT"), 0);
    EXPECT_EQ(raw_kind("REPLY.OUT"), FileKind::None);
    EXPECT_EQ(read_all(*reply), "the whole reply");
    EXPECT_EQ(read_all(*old_file), "old bytes");
    EXPECT_EQ(read_all(*moved), "new bytes");
    EXPECT_EQ(raw("OLD.TXT"), std::optional<std::string>("new bytes"));
}

}  // namespace
}  // namespace quelvan
