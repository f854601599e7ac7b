// The rewrite that leaves an unchanged file alone, on both disks: the new
// contents written in pieces against the old file read in blocks, the same
// and different at every place a difference can stand (the start, the
// middle, past the bytes held before the replacement opens, the end, a
// file longer or shorter), with the old file read as the new one is
// written, read whole first, in part, or not at all by the caller. A file
// longer than either side may run ahead is compared only when it is read
// as it is written; otherwise it is written, the same bytes or not.
#include "common/file_rewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "common/dos_files.h"
#include "common/posix_disk.h"
#include "fakes/faulty_files.h"
#include "fakes/memory_files.h"
#include "support/site_dir.h"

namespace quelvan {
namespace {

enum class Where { Real, Memory };
// How the caller reads the old file: a piece, then what becomes of it (a
// line-by-line rewrite); the whole of it before it writes; a part; not at
// all.
enum class Reads { AsItWrites, All, Part, Nothing };

struct Case {
    const char* name;
    std::string old_bytes;
    std::string new_bytes;
};

std::string pattern(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes += static_cast<char>('a' + i * 7 % 26);
    return bytes;
}

std::string changed_at(std::string bytes, std::size_t at) {
    bytes[at] = '#';
    return bytes;
}

const std::size_t kLong = 3 * FileRewrite::kHeldMost + 5;

const Case kCases[] = {
    {"same", "@GOTO TECH\r\nTECH 1\r\n:TECH\r\n@EXIT",
     "@GOTO TECH\r\nTECH 1\r\n:TECH\r\n@EXIT"},
    {"empty, same", "", ""},
    {"different at the start", "abc", "xbc"},
    {"different at the end", "abc", "abx"},
    {"new one longer", "abc", "abcd"},
    {"new one shorter", "abcd", "abc"},
    {"new one empty", "abc", ""},
    {"long, same", pattern(kLong), pattern(kLong)},
    {"long, different past what is held", pattern(kLong),
     changed_at(pattern(kLong), FileRewrite::kHeldMost + 9)},
    {"long, different at the end", pattern(kLong), changed_at(pattern(kLong), kLong - 1)},
    {"long, new one shorter", pattern(kLong), pattern(kLong - 1)},
    {"long, new one longer", pattern(kLong), pattern(kLong + 1)},
};

class FileRewriteTest : public ::testing::TestWithParam<Where> {
  protected:
    void SetUp() override {
        if (GetParam() == Where::Real) {
            dir_ = std::make_unique<test::TempDir>();
            here_ = std::make_unique<test::ScopedCurrentDir>(dir_->path());
        }
    }
    void TearDown() override {
        here_.reset();
        dir_.reset();
    }
    Disk& disk() { return GetParam() == Where::Real ? posix_disk() : memory_; }
    FileSystem& files() {
        if (GetParam() == Where::Memory)
            return memory_;
        real_ = std::make_unique<DosFileSystem>(posix_disk());
        return *real_;
    }
    void write(const std::string& path, const std::string& bytes) {
        std::unique_ptr<DiskFile> file;
        ASSERT_EQ(disk().open(path, OpenFor::Truncate, file), 0);
        ASSERT_EQ(file->write(bytes), 0);
        ASSERT_EQ(file->close(), 0);
    }
    std::string read(const std::string& path) {
        std::unique_ptr<DiskFile> file;
        EXPECT_EQ(disk().open(path, OpenFor::Read, file), 0);
        std::string bytes;
        char buffer[4096];
        for (std::size_t got = 1; got != 0;) {
            EXPECT_EQ(file->read(buffer, sizeof buffer, got), 0);
            bytes.append(buffer, got);
        }
        return bytes;
    }
    // The file's inode on the real disk (0 on the one in memory).
    ino_t inode_of(const std::string& path) {
        struct stat got {};
        if (GetParam() == Where::Real) {
            EXPECT_EQ(::stat(path.c_str(), &got), 0);
        }
        return got.st_ino;
    }
    // The entries of the current directory: a replacement left behind
    // shows as a second one.
    std::size_t entries() {
        std::size_t count = 0;
        disk().list("", [&](const std::string&, FileKind) { ++count; });
        return count;
    }

    fakes::MemoryFiles memory_;
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<test::ScopedCurrentDir> here_;
    std::unique_ptr<DosFileSystem> real_;
};

INSTANTIATE_TEST_SUITE_P(BothDisks, FileRewriteTest,
                         ::testing::Values(Where::Real, Where::Memory),
                         [](const ::testing::TestParamInfo<Where>& info) {
                             return info.param == Where::Real ? "RealDisk" : "MemoryDisk";
                         });

TEST_P(FileRewriteTest, WritesOnlyWhatChanges) {
    const char* const how[] = {", read as written", ", read whole first",
                               ", read in part", ", not read"};
    for (Reads reads : {Reads::AsItWrites, Reads::All, Reads::Part, Reads::Nothing}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + how[static_cast<int>(reads)]);
            write("F.TXT", c.old_bytes);
            FileInfo before;
            ASSERT_EQ(disk().stat("F.TXT", before), 0);
            const ino_t inode = inode_of("F.TXT");
            // The file as it was: a new modification time marks a rewrite
            // on the disk in memory, which keeps no inodes.
            if (GetParam() == Where::Memory)
                memory_.now = 77;
            FileSystem& fs = files();
            FileRewrite rewrite(fs, "F.TXT", WriteMode::Replace, fs.open_input("F.TXT"));
            char buffer[1000];
            std::size_t written = 0;
            // The new contents from `written` up to `to`, in pieces of
            // seven bytes, as lines come.
            auto write_up_to = [&](std::size_t to) {
                for (to = std::min(to, c.new_bytes.size()); written < to;) {
                    const std::size_t piece = std::min<std::size_t>(7, to - written);
                    rewrite.out().write(
                        std::string_view(c.new_bytes).substr(written, piece));
                    written += piece;
                }
            };
            if (reads == Reads::AsItWrites) {
                for (std::size_t read = 0;;) {
                    const std::size_t got = rewrite.old()->read(buffer, sizeof buffer);
                    if (got == 0)
                        break;
                    read += got;
                    write_up_to(read);
                }
            } else if (reads == Reads::All) {
                while (rewrite.old()->read(buffer, sizeof buffer) != 0) {
                }
            } else if (reads == Reads::Part) {
                rewrite.old()->read(buffer, 3);
            }
            write_up_to(c.new_bytes.size());
            const bool written_anyway = reads != Reads::AsItWrites &&
                                        c.old_bytes.size() > FileRewrite::kAheadMost;
            const bool changed = c.old_bytes != c.new_bytes || written_anyway;
            EXPECT_EQ(rewrite.close(), changed);
            EXPECT_EQ(read("F.TXT"), c.new_bytes);
            EXPECT_EQ(entries(), 1u);
            FileInfo after;
            ASSERT_EQ(disk().stat("F.TXT", after), 0);
            if (GetParam() == Where::Memory) {
                EXPECT_EQ(after.modified != before.modified, changed);
            } else {
                EXPECT_EQ(inode_of("F.TXT") != inode, changed);
            }
            // A rewrite left undone is done with, as a completed one.
            EXPECT_EQ(fs.last_opened(), "F.TXT");
            memory_.now = 0;
        }
    }
}

TEST_P(FileRewriteTest, WithoutAnOldFileTheFileIsMade) {
    FileSystem& fs = files();
    FileRewrite rewrite(fs, "NEW.TXT", WriteMode::Replace, nullptr);
    EXPECT_EQ(rewrite.old(), nullptr);
    rewrite.out().write("new\r\n");
    EXPECT_TRUE(rewrite.close());
    EXPECT_EQ(read("NEW.TXT"), "new\r\n");
}

TEST_P(FileRewriteTest, GivenUpTheOldFileStays) {
    write("F.TXT", pattern(kLong));
    {
        FileSystem& fs = files();
        FileRewrite rewrite(fs, "F.TXT", WriteMode::Replace, fs.open_input("F.TXT"));
        rewrite.out().write(pattern(kLong - 10) + "#");
        // Destroyed without close(): a failure on the way.
    }
    EXPECT_EQ(read("F.TXT"), pattern(kLong));
    EXPECT_EQ(entries(), 1u);
}

// What the caller did not read fails: the file is written as without the
// comparison, and the rewrite does not fail.
TEST_P(FileRewriteTest, AnUnreadableRestIsWrittenOver) {
    const std::string old = pattern(5000);
    write("F.TXT", old);
    FileSystem& inner = files();
    fakes::FaultyFileSystem fs(inner);
    fs.unreadable_tail("F.TXT", 100);
    FileRewrite rewrite(fs, "F.TXT", WriteMode::Replace, fs.open_input("F.TXT"));
    char buffer[50];
    rewrite.old()->read(buffer, sizeof buffer);
    rewrite.out().write(old);
    EXPECT_TRUE(rewrite.close());
    EXPECT_EQ(read("F.TXT"), old);
}

}  // namespace
}  // namespace quelvan
