// What the in-memory file system of the tests adds to the real one (see
// dos_files_test.cc for what the two share): it sees every change a test
// makes to its maps directly, copies whole, and lets a test set the clock
// and hold locks.
#include "fakes/memory_files.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/execution_error.h"

namespace quelvan {
namespace {

using fakes::MemoryFiles;

void write(FileSystem& files, const std::string& path, const std::string& bytes) {
    auto out = files.open_output(path, WriteMode::Truncate);
    out->write(bytes);
    out->close();
}

// Tests edit `files` and `dirs` between calls; nothing found before may
// stand for what is there now.
TEST(MemoryFiles, EveryDirectChangeIsSeenByTheNextCall) {
    MemoryFiles files;
    files.files["db/tech/TECH.001"] = "one";
    EXPECT_TRUE(files.exists("DB/TECH/", "TECH.001"));
    EXPECT_EQ(files.read_bytes("DB/TECH/TECH.001"), "one");

    // The same file under other spellings of every component.
    files.files.clear();
    files.files["DB/Tech/tech.001"] = "two";
    EXPECT_TRUE(files.exists("DB/TECH/", "TECH.001"));
    EXPECT_EQ(files.read_bytes("db/tech/TECH.001"), "two");
    EXPECT_EQ(files.resolve_file("db/tech/TECH.001"),
              std::optional<std::string>("DB/Tech/tech.001"));

    files.files.clear();
    EXPECT_FALSE(files.exists("DB/TECH/", "TECH.001"));
    EXPECT_EQ(files.resolve_file("DB/TECH/TECH.001"), std::nullopt);
    try {
        files.read_bytes("DB/TECH/TECH.001");
        ADD_FAILURE() << "read a removed file";
    } catch (const ExecutionError& e) {
        EXPECT_EQ(e.number(), error::path_not_found);
    }

    // An empty directory put in `dirs` is there for a new file.
    files.dirs.insert("Doors");
    write(files, "DOORS/N0CALL.BAT", "door");
    EXPECT_EQ(files.files.at("Doors/N0CALL.BAT"), "door");
    files.dirs.erase("Doors");  // still there: it holds a file
    EXPECT_TRUE(files.exists("doors/", "N0CALL.BAT"));
}

// Removing the last file of a directory leaves the directory, as on disk.
TEST(MemoryFiles, ADirectoryOutlivesItsLastFile) {
    MemoryFiles files;
    files.files["db/TECH.001"] = "x";
    files.remove("DB/TECH.001");
    EXPECT_TRUE(files.files.empty());
    EXPECT_EQ(files.dirs, std::set<std::string>{"db"});
    write(files, "DB/TECH.002", "y");
    EXPECT_EQ(files.files.at("db/TECH.002"), "y");
}

TEST(MemoryFiles, ACopyIsAWholeDiskOfItsOwn) {
    MemoryFiles files;
    files.files["A.TXT"] = "a";
    files.own_exactly({"U.OUT"});
    EXPECT_EQ(files.read_bytes("a.txt"), "a");

    MemoryFiles copy = files;
    EXPECT_EQ(copy.last_opened(), "a.txt");
    write(copy, "B.TXT", "b");
    EXPECT_EQ(copy.files.count("B.TXT"), 1u);
    EXPECT_EQ(files.files.count("B.TXT"), 0u);
    EXPECT_EQ(copy.last_opened(), "B.TXT");
    EXPECT_EQ(files.last_opened(), "a.txt");
    // The owned names came along: only the exact spelling is looked for.
    copy.files["u.out"] = "not mine";
    EXPECT_FALSE(copy.exists("", "U.OUT"));

    copy = files;
    EXPECT_EQ(copy.files, files.files);
    write(copy, "C.TXT", "c");
    EXPECT_EQ(files.files.count("C.TXT"), 0u);
}

TEST(MemoryFiles, WritesTakeTheTimeOfTheClock) {
    MemoryFiles files;
    files.now = 1234;
    write(files, "A.TXT", "a");
    EXPECT_EQ(files.info("a.txt").modified, 1234);
    files.now = 2000;
    auto out = files.open_output("A.TXT", WriteMode::Append);
    out->write("more");
    out->close();
    EXPECT_EQ(files.info("A.TXT").modified, 2000);
    EXPECT_EQ(files.info("A.TXT").size, 5u);
}

// A test stands for another process holding a lock by naming its file.
TEST(MemoryFiles, ALockHeldByATestMakesTheProgramsBusy) {
    MemoryFiles files;
    files.locked.insert("N0CALL.LCK");
    EXPECT_EQ(files.take_lock("N0CALL.LCK", LockWait::no_wait()).error, EWOULDBLOCK);
    EXPECT_EQ(files.take_lock("N0CALL.LCK", LockWait::up_to(60)).error, EWOULDBLOCK);
    EXPECT_EQ(files.files.at("N0CALL.LCK"),
              "");  // made by the attempt, as flock's open does
    files.locked.clear();
    TakenLock mine = files.take_lock("n0call.lck", LockWait::until_released());
    ASSERT_TRUE(mine);
    EXPECT_EQ(files.locked, std::set<std::string>{"N0CALL.LCK"});
    mine.lock.reset();
    EXPECT_TRUE(files.locked.empty());
}

TEST(MemoryFiles, PathsAreTakenFromTheWorkingDirectory) {
    MemoryFiles files;
    files.files["site/db/TECH.001"] = "x";
    EXPECT_EQ(files.chdir("site/db/TECH.001"), ENOTDIR);
    EXPECT_EQ(files.chdir("nowhere"), ENOENT);
    ASSERT_EQ(files.chdir("site"), 0);
    EXPECT_EQ(files.read_bytes("DB/TECH.001"), "x");
    EXPECT_EQ(files.read_bytes("./db/../DB//tech.001"), "x");
    write(files, "NEW.TXT", "n");
    EXPECT_EQ(files.files.at("site/NEW.TXT"), "n");
    EXPECT_EQ(files.key_of("../other/X"), "other/X");
    EXPECT_EQ(files.key_of("/abs/./X"), "/abs/X");
}

TEST(MemoryFiles, LinksAreFollowedUnlessRefusedAndLoopsEnd) {
    MemoryFiles files;
    files.files["db/TECH.001"] = "text";
    files.links["db/NOW.001"] = "TECH.001";
    files.links["LOOP.A"] = "LOOP.B";
    files.links["LOOP.B"] = "LOOP.A";
    EXPECT_EQ(files.read_bytes("DB/NOW.001"), "text");
    EXPECT_EQ(files.info("LOOP.A").kind, FileKind::None);
    EXPECT_EQ(files.info("LOOP.A", Links::NoFollow).kind, FileKind::Link);
    FileInfo info;
    EXPECT_EQ(files.stat("LOOP.A", info, Links::Follow), ELOOP);
    EXPECT_EQ(files.find("", "LOOP.*"), std::vector<std::string>{});
}

}  // namespace
}  // namespace quelvan
