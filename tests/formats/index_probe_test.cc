// The database's index files found by trying the ten names one by one
// give what the directory search for "name?.IDX" gives, kept to the names
// with a digit, on the real file system and on the one in memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/posix_files.h"
#include "fakes/memory_files.h"
#include "formats/index_file.h"
#include "support/site_dir.h"

namespace quelvan::formats {
namespace {

using Names = std::vector<std::string>;

enum class Kind { File, Directory, Fifo };

struct Entry {
    const char* name;  // in the database directory "db"
    Kind kind;
};

struct ProbeCase {
    const char* title;
    std::vector<Entry> entries;
    const char* database;
    Names expected;
};

// The directory search: what the enumeration has always been.
Names searched(FileSystem& files, const Database& db) {
    Names own;
    for (auto& found : files.find(db.dir, db.name + "?.IDX")) {
        const char digit = found[db.name.size()];
        if (digit >= '0' && digit <= '9')
            own.push_back(std::move(found));
    }
    return own;
}

// The names of the index files that open_index opens, in digit order.
Names opened(FileSystem& files, const Database& db) {
    Names names;
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (db.open_index(files, digit))
            names.push_back(db.index_name(digit));
    }
    return names;
}

const ProbeCase kCases[] = {
    {"upper case, digits missing",
     {{"TECH0.IDX", Kind::File}, {"TECH3.IDX", Kind::File}, {"TECH9.IDX", Kind::File}},
     "TECH",
     {"TECH0.IDX", "TECH3.IDX", "TECH9.IDX"}},
    {"lower case files",
     {{"tech1.idx", Kind::File}, {"tech2.idx", Kind::File}},
     "TECH",
     {"TECH1.IDX", "TECH2.IDX"}},
    {"mixed case files",
     {{"Tech4.Idx", Kind::File}, {"tEcH5.iDx", Kind::File}, {"TECH6.idx", Kind::File}},
     "TECH",
     {"TECH4.IDX", "TECH5.IDX", "TECH6.IDX"}},
    {"two spellings of one file",
     {{"TECH7.IDX", Kind::File}, {"tech7.idx", Kind::File}},
     "TECH",
     {"TECH7.IDX"}},
    {"a directory named like an index file",
     {{"TECH1.IDX", Kind::Directory},
      {"tech2.idx", Kind::Directory},
      {"TECH3.IDX", Kind::File}},
     "TECH",
     {"TECH3.IDX"}},
    {"a FIFO named like an index file",
     {{"TECH0.IDX", Kind::Fifo}, {"tech8.idx", Kind::Fifo}, {"TECH9.IDX", Kind::File}},
     "TECH",
     {"TECH9.IDX"}},
    {"a name that is a prefix of another database's",
     {{"TECH0.IDX", Kind::File},
      {"tech1.idx", Kind::File},
      {"TEC2.IDX", Kind::File},
      {"TEC12.IDX", Kind::File},
      {"TEC.IDX", Kind::File},
      {"TECX.IDX", Kind::File}},
     "TEC",
     {"TEC2.IDX"}},
    {"the longer name beside it",
     {{"TECH0.IDX", Kind::File}, {"TEC2.IDX", Kind::File}, {"TECHNO3.IDX", Kind::File}},
     "TECH",
     {"TECH0.IDX"}},
    {"no digit, other extensions",
     {{"TECHA.IDX", Kind::File},
      {"TECH-.IDX", Kind::File},
      {"TECH10.IDX", Kind::File},
      {"TECH2.TXT", Kind::File},
      {"TECH3.IDX.OLD", Kind::File}},
     "TECH",
     {}},
    {"an empty database name",
     {{"0.IDX", Kind::File}, {"5.idx", Kind::File}, {"X.IDX", Kind::File}},
     "",
     {"0.IDX", "5.IDX"}},
    {"every digit",
     {{"W0.IDX", Kind::File},
      {"W1.IDX", Kind::File},
      {"w2.idx", Kind::File},
      {"W3.IDX", Kind::File},
      {"W4.Idx", Kind::File},
      {"W5.IDX", Kind::File},
      {"W6.IDX", Kind::File},
      {"W7.IDX", Kind::File},
      {"W8.IDX", Kind::File},
      {"W9.IDX", Kind::File}},
     "W",
     {"W0.IDX", "W1.IDX", "W2.IDX", "W3.IDX", "W4.IDX", "W5.IDX", "W6.IDX", "W7.IDX",
      "W8.IDX", "W9.IDX"}},
    {"an empty directory", {}, "TECH", {}},
};

void expect_equivalent(FileSystem& files, const Database& db, const Names& expected) {
    const Names old_way = searched(files, db);
    EXPECT_EQ(old_way, expected);
    EXPECT_EQ(db.index_files(files), old_way);
    EXPECT_EQ(opened(files, db), old_way);
}

TEST(IndexProbe, TheTenNamesGiveWhatTheDirectorySearchGivesOnDisk) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.title);
        test::TempDir dir;
        dir.mkdir("db");
        for (const auto& entry : c.entries) {
            const std::string path = dir.file(std::string("db/") + entry.name);
            if (entry.kind == Kind::File)
                dir.write(std::string("db/") + entry.name, ".001   N0CALL,        X\r\n");
            else if (entry.kind == Kind::Directory)
                dir.mkdir(std::string("db/") + entry.name);
            else
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        }
        // A fresh file system for each way, so that neither profits from
        // what the other looked up.
        const Database db{dir.path() + "/db/", c.database};
        auto for_search = make_posix_file_system();
        const Names old_way = searched(*for_search, db);
        EXPECT_EQ(old_way, c.expected);
        auto for_probe = make_posix_file_system();
        EXPECT_EQ(db.index_files(*for_probe), old_way);
        auto for_open = make_posix_file_system();
        EXPECT_EQ(opened(*for_open, db), old_way);
        // And all three on one file system, in either order.
        auto shared = make_posix_file_system();
        expect_equivalent(*shared, db, c.expected);
        // The database directory spelt in another case.
        auto other_case = make_posix_file_system();
        expect_equivalent(*other_case, Database{dir.path() + "/DB/", c.database},
                          c.expected);
    }
}

TEST(IndexProbe, TheTenNamesGiveWhatTheDirectorySearchGivesInMemory) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.title);
        fakes::MemoryFiles files;
        files.dirs.insert("db");
        bool representable = true;
        for (const auto& entry : c.entries) {
            if (entry.kind == Kind::File)
                files.files[std::string("db/") + entry.name] =
                    ".001   N0CALL,        X\r\n";
            else if (entry.kind == Kind::Directory)
                files.dirs.insert(std::string("db/") + entry.name);
            else
                representable = false;  // memory holds no FIFO
        }
        if (!representable)
            continue;
        expect_equivalent(files, Database{"db/", c.database}, c.expected);
        expect_equivalent(files, Database{"DB/", c.database}, c.expected);
    }
}

TEST(IndexProbe, AMissingDirectoryHoldsNoIndexFile) {
    test::TempDir dir;
    auto files = make_posix_file_system();
    const Database db{dir.path() + "/none/", "TECH"};
    EXPECT_TRUE(db.index_files(*files).empty());
    EXPECT_TRUE(opened(*files, db).empty());
    fakes::MemoryFiles memory;
    EXPECT_TRUE(Database({"none/", "TECH"}).index_files(memory).empty());
}

TEST(IndexProbe, AnExactNameThatIsNoFileHidesOtherSpellings) {
    // The one case where the two ways part: TECH0.IDX is a directory and
    // tech0.idx a file. The directory search listed TECH0.IDX, which the
    // open then could not read (the exact name wins and is a directory);
    // the ten names follow the exists test, for which the exact name
    // decides, and find no index file 0.
    test::TempDir dir;
    dir.mkdir("db/TECH0.IDX");
    dir.write("db/tech0.idx", ".001   N0CALL,        X\r\n");
    dir.write("db/TECH1.IDX", ".101   N0CALL,        X\r\n");
    auto files = make_posix_file_system();
    const Database db{dir.path() + "/db/", "TECH"};
    EXPECT_FALSE(files->exists(db.dir, "TECH0.IDX"));
    EXPECT_EQ(db.index_files(*files), Names{"TECH1.IDX"});
    EXPECT_EQ(opened(*files, db), Names{"TECH1.IDX"});
}

}  // namespace
}  // namespace quelvan::formats
