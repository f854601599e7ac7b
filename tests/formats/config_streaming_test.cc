// QUELVAN.CFG and VORLEN.CFG read line by line from the file: a file of
// any length gives what its meaningful lines give, and reading stops at
// the line the reader needs last.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/execution_error.h"
#include "common/posix_files.h"
#include "config_test_lines.h"
#include "fakes/faulty_files.h"
#include "fakes/memory_files.h"
#include "formats/quelvan_config.h"
#include "formats/vorlen_config.h"
#include "support/site_dir.h"

namespace quelvan::formats {
namespace {

using test_lines::databases;
using test_lines::joined;
using test_lines::Lines;

using test::crlf;

// `count` short lines that no reader takes for anything: database
// sections of QUELVAN.CFG that are not the one asked for.
Lines other_sections(std::size_t count) {
    Lines lines;
    // The count is of lines, and each step adds two, so an odd count gives one line more: 3 gives
    // 4.
    for (std::size_t i = 0; i < count; i += 2) {
        // The key starts with X, so it can never be taken for TECH, which the tests ask for.
        lines.push_back("X" + std::to_string(i) + " x/");
        lines.push_back("500");
    }
    return lines;
}

// All five settings are here and none is empty, so the next non-empty line is already read as a
// section's.
const Lines kSettings = {"Bench BBS", "text/", "doors/", "20", "Enjoy"};

// Loads the configuration and checks the result on the way. The check is an EXPECT, so the
// configuration is returned even when the result is wrong and the caller's own checks still run.
QuelvanConfig loaded(FileSystem& files, std::string_view database,
                     QuelvanConfigResult expected) {
    QuelvanConfig config;
    EXPECT_EQ(load_quelvan_config(files, database, config), expected);
    return config;
}

// Compares the values field by field. setting_lines and end_marker_line are left out, so
// configurations agree here even if they differ in line positions.
void expect_same(const QuelvanConfig& a, const QuelvanConfig& b) {
    EXPECT_EQ(a.site_name, b.site_name);
    EXPECT_EQ(a.text_dir, b.text_dir);
    EXPECT_EQ(a.door_dir, b.door_dir);
    EXPECT_EQ(a.search_max, b.search_max);
    EXPECT_EQ(a.tail_line, b.tail_line);
    EXPECT_EQ(a.has_tail, b.has_tail);
    EXPECT_EQ(a.db_dir, b.db_dir);
    EXPECT_EQ(a.top_block, b.top_block);
    EXPECT_EQ(a.capacity, b.capacity);
    EXPECT_EQ(a.found_section, b.found_section);
}

TEST(QuelvanConfigStreaming, LongFileGivesWhatItsMeaningfulLinesGive) {
    // Each row puts 200,000 lines on one side of the section. Nothing in front of it may end the
    // search, and the EOF of the first row comes after the capacity line, so the result stays
    // Loaded.
    const struct {
        const char* name;
        Lines before;  // between the settings and the key line
        Lines after;   // after the capacity line
        QuelvanConfigResult result;
    } cases[] = {
        {"sections before the database's",
         other_sections(200000),
         {"EOF"},
         QuelvanConfigResult::Loaded},
        {"empty lines before the database's",
         Lines(200000, ""),
         {},
         QuelvanConfigResult::Loaded},
        {"sections after the database's",
         {},
         other_sections(200000),
         QuelvanConfigResult::Loaded},
    };
    const Lines section = {"TECH db/", "500"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sites have the same settings and the same section; only the long one has the row's
        // extra lines.
        fakes::MemoryFiles short_site, long_site;
        short_site.files["QUELVAN.CFG"] = crlf(joined(kSettings, section));
        long_site.files["QUELVAN.CFG"] =
            crlf(joined(joined(joined(kSettings, c.before), section), c.after));
        const QuelvanConfig want = loaded(short_site, "TECH", c.result);
        const QuelvanConfig got = loaded(long_site, "TECH", c.result);
        expect_same(got, want);
        EXPECT_EQ(got.db_dir, "DB/");
        // The top block is 100 below the capacity: 500 gives 400 here, and 1000 gives 900 further
        // down.
        EXPECT_EQ(got.top_block, 400);
    }
}

TEST(QuelvanConfigStreaming, LongFileWithoutTheDatabaseOrPastItsMarker) {
    // No section for TECH in 200,000 lines: the settings are read and the
    // run goes on without a section; an end marker after them stops the
    // search just as it does in a short file.
    fakes::MemoryFiles files;
    files.files["QUELVAN.CFG"] = crlf(joined(kSettings, other_sections(200000)));
    const QuelvanConfig none = loaded(files, "TECH", QuelvanConfigResult::Loaded);
    // A database without a section is no error: the result is Loaded, and only this flag tells.
    EXPECT_FALSE(none.found_section);
    EXPECT_EQ(none.site_name, "BENCH BBS");

    // The section asked for does exist this time, but behind the marker, so a reader that went
    // past the marker would find it and report Loaded.
    files.files["QUELVAN.CFG"] = crlf(joined(
        joined(joined(kSettings, other_sections(200000)), {"EOF"}), {"TECH db/", "500"}));
    const QuelvanConfig marked =
        loaded(files, "TECH", QuelvanConfigResult::EndMarkerFirst);
    EXPECT_FALSE(marked.found_section);
    // The settings stay available after the early stop, and the tail line keeps its case, unlike
    // the site name.
    EXPECT_EQ(marked.tail_line, "Enjoy");
}

TEST(QuelvanConfigStreaming, ReadingStopsAtTheLineItNeedsLast) {
    // What follows the capacity line, or an end marker before the key
    // line, is never read: a tail that cannot be read changes nothing.
    const struct {
        // In both rows the file's readable bytes end exactly with the line that settles the
        // search, so reading even one part more would meet the failure.
        const char* name;
        Lines lines;
        QuelvanConfigResult result;
        bool found;
    } cases[] = {
        {"after the capacity line", joined(kSettings, {"TECH db/", "500"}),
         QuelvanConfigResult::Loaded, true},
        {"after an end marker", joined(kSettings, {"WX wx/", "1000", " EOF"}),
         QuelvanConfigResult::EndMarkerFirst, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MemoryFiles memory;
        memory.files["QUELVAN.CFG"] = crlf(c.lines);
        fakes::FaultyFileSystem files(memory);
        files.unreadable_tail(
            "QUELVAN.CFG");  // its bytes, then a part that cannot be read
        // A read into the tail would throw an ExecutionError and fail the test here, so getting a
        // result at all shows that the reader stopped in time.
        const QuelvanConfig config = loaded(files, "TECH", c.result);
        EXPECT_EQ(config.found_section, c.found);
    }
    // Without the section, the reader must go on and meets the failure.
    fakes::MemoryFiles memory;
    // Only the section of another database is here and no marker, so nothing readable lets the
    // search end.
    memory.files["QUELVAN.CFG"] = crlf(joined(kSettings, {"WX wx/", "1000"}));
    fakes::FaultyFileSystem files(memory);
    files.unreadable_tail("QUELVAN.CFG");  // its bytes, then a part that cannot be read
    QuelvanConfig config;
    try {
        // The failure must come through as an error, not be taken for the end of the file, which
        // would give Loaded without a section.
        load_quelvan_config(files, "TECH", config);
        ADD_FAILURE() << "the unreadable tail was not read";
    } catch (const ExecutionError& e) {
        EXPECT_EQ(e.number(), error::device_io_error);
    }
}

TEST(QuelvanConfigStreaming, FileThatEndsTooSoonIsError62) {
    // Ctrl-Z ends the file for the reader, so a setting or capacity behind it does not count. A
    // missing section is allowed, but a key line that matches must have its capacity line. The
    // literals are split after \x1a because the digits behind it would otherwise be read as part
    // of the hex escape.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"four settings", crlf({"site", "text", "doors", "20"})},
        {"settings cut by Ctrl-Z",
         "site\r\ntext\r\ndoors\r\n\x1a"
         "20\r\nNONE\r\n"},
        {"key line last", crlf(joined(kSettings, {"TECH db/"}))},
        {"key line, then Ctrl-Z", crlf(joined(kSettings, {"TECH db/"})) + "\x1a"
                                                                          "1000\r\n"},
        {"long file, key line last",
         crlf(joined(joined(kSettings, other_sections(20000)), {"TECH db/"}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MemoryFiles files;
        files.files["QUELVAN.CFG"] = c.bytes;
        QuelvanConfig config;
        try {
            load_quelvan_config(files, "TECH", config);
            ADD_FAILURE() << "no error";
        } catch (const ExecutionError& e) {
            // The same error number is expected whether the settings or the capacity line ran out,
            // and however long the file is.
            EXPECT_EQ(e.number(), error::input_past_end);
        }
    }
}

TEST(QuelvanConfigStreaming, LastLinesWithoutLineEnd) {
    // The capacity line as the file's last bytes, without a line end, and
    // the same from a real file.
    const std::string bytes = crlf(joined(kSettings, {"TECH db/"})) + "1000";
    fakes::MemoryFiles memory;
    memory.files["QUELVAN.CFG"] = bytes;
    const QuelvanConfig in_memory = loaded(memory, "TECH", QuelvanConfigResult::Loaded);
    EXPECT_EQ(in_memory.capacity, "1000");
    EXPECT_EQ(in_memory.top_block, 900);

    test::TempDir dir;
    // The name is in lower case here and in upper case in the memory files; the load has to find
    // it either way.
    dir.write("quelvan.cfg", bytes);
    // The load is given no directory, so the file must be in the current one; this object has to
    // live until the last load below.
    test::ScopedCurrentDir here(dir.path());
    auto files = make_posix_file_system();
    expect_same(loaded(*files, "TECH", QuelvanConfigResult::Loaded), in_memory);
    EXPECT_EQ(loaded(*files, "TECH", QuelvanConfigResult::Loaded).db_dir, "DB/");
}

TEST(QuelvanConfigStreaming, MissingFile) {
    fakes::MemoryFiles files;
    QuelvanConfig config;
    // A missing file is reported as a result, not thrown as the errors inside a file are.
    EXPECT_EQ(load_quelvan_config(files, "TECH", config), QuelvanConfigResult::Missing);
}

// ---------------------------------------------------------------------------
// VORLEN.CFG

VorlenConfig vorlen_from(FileSystem& files) {
    // An empty optional stands for a missing file; errors in the file's contents are thrown
    // instead.
    auto config = read_vorlen_config(files);
    EXPECT_TRUE(config.has_value());
    // The fallback keeps a failed check from reading an empty optional: the caller goes on with an
    // empty configuration.
    return config.value_or(VorlenConfig{});
}

// Sizes are compared with an ASSERT before the entries are indexed. A failure there leaves only
// this function, and the calling test goes on.
void expect_same(const VorlenConfig& a, const VorlenConfig& b) {
    EXPECT_EQ(a.bbs_name, b.bbs_name);
    EXPECT_EQ(a.door_dir, b.door_dir);
    EXPECT_EQ(a.table_full, b.table_full);
    ASSERT_EQ(a.databases.size(), b.databases.size());
    for (std::size_t i = 0; i < a.databases.size(); ++i) {
        EXPECT_EQ(a.databases[i].line, b.databases[i].line) << i;
        EXPECT_EQ(a.databases[i].launch, b.databases[i].launch) << i;
    }
}

TEST(VorlenConfigStreaming, LongFileGivesWhatItsMeaningfulLinesGive) {
    const Lines settings = {"Bench BBS", "doors/"};
    // In the first row the short file has 26 entries, not 25: it takes one entry too many to set
    // table_full, which the long file sets as well. 100,000 entries make 200,000 lines. The last
    // row also has its marker in lower case.
    const struct {
        const char* name;
        Lines short_file;
        Lines long_file;
    } cases[] = {
        {"200,000 lines of databases past the table's 25",
         joined(joined(settings, databases(26)), {"EOF"}),
         joined(joined(settings, databases(100000)), {"EOF"})},
        {"200,000 empty lines before the table",
         joined(joined(settings, databases(3)), {"EOF"}),
         joined(joined(joined(settings, Lines(200000, "")), databases(3)), {"EOF"})},
        {"200,000 lines after the end marker",
         joined(joined(settings, databases(3)), {"EOF"}),
         joined(joined(joined(settings, databases(3)), {"eof"}), databases(100000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MemoryFiles short_site, long_site;
        short_site.files["VORLEN.CFG"] = crlf(c.short_file);
        long_site.files["VORLEN.CFG"] = crlf(c.long_file);
        const VorlenConfig want = vorlen_from(short_site);
        expect_same(vorlen_from(long_site), want);
        // The same lines parsed from memory must agree with the reading from the file, so the two
        // ways in cannot drift apart.
        expect_same(parse_vorlen_config(c.long_file), want);
    }
}

TEST(VorlenConfigStreaming, ReadingStopsWhenTheTableEnds) {
    // The end marker, or the 26th database line, is the last line read.
    const Lines settings = {"Bench BBS", "doors/"};
    // The second row's extra database line has no launch command. With room in the table that
    // would be an error for a file that ends too soon; here the line only shows that the table is
    // full.
    const struct {
        const char* name;
        Lines lines;
        std::size_t offered;
        bool full;
    } cases[] = {
        {"end marker", joined(joined(settings, databases(2)), {"EOF"}), 2, false},
        {"table full", joined(settings, joined(databases(25), {"MORE  One too many"})),
         25, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MemoryFiles memory;
        memory.files["VORLEN.CFG"] = crlf(c.lines);
        fakes::FaultyFileSystem files(memory);
        files.unreadable_tail(
            "VORLEN.CFG");  // its bytes, then a part that cannot be read
        // Reading beyond the last line would throw from the unreadable tail, so a returned
        // configuration shows where reading stopped.
        const VorlenConfig config = vorlen_from(files);
        EXPECT_EQ(config.databases.size(), c.offered);
        EXPECT_EQ(config.table_full, c.full);
        // The host's reading needs only the second setting, and it must not touch the tail either.
        EXPECT_EQ(read_host_door_directory(files), std::optional<std::string>("DOORS/"));
    }
}

TEST(VorlenConfigStreaming, FileThatEndsTooSoon) {
    // In the first row the empty lines do not count as settings, so the door directory is missing.
    // Blanks in a database line give a different error from a file that is too short, even though
    // the launch command follows.
    const struct {
        const char* name;
        std::string bytes;
        int error;
    } cases[] = {
        {"one setting", crlf({"BBS", "", ""}), error::input_past_end},
        {"database line last", crlf({"BBS", "DIR/", "TECH  Notes"}),
         error::input_past_end},
        {"database line, then Ctrl-Z",
         crlf({"BBS", "DIR/", "TECH  Notes"}) + "\x1aQUELVAN\r\n", error::input_past_end},
        {"database line of blanks", crlf({"BBS", "DIR/", "   ", "QUELVAN"}),
         error::illegal_function_call},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MemoryFiles files;
        files.files["VORLEN.CFG"] = c.bytes;
        try {
            // The value is dropped, since each of these files must make the call throw.
            read_vorlen_config(files);
            ADD_FAILURE() << "no error";
        } catch (const ExecutionError& e) {
            EXPECT_EQ(e.number(), c.error);
        }
    }
}

TEST(VorlenConfigStreaming, LaunchCommandAsTheLastBytes) {
    fakes::MemoryFiles files;
    // The empty second line is skipped, the database line is indented, and the last line has no
    // line end.
    files.files["vorlen.cfg"] = "BBS\r\n\r\nDoors\\\r\n tech  Notes\r\nquelvan";
    const VorlenConfig config = vorlen_from(files);
    ASSERT_EQ(config.databases.size(), 1u);
    // The indent goes and the name is upper-cased, but the description keeps its case.
    EXPECT_EQ(config.databases[0].line, "TECH  Notes");
    EXPECT_EQ(config.databases[0].launch, "QUELVAN");
    EXPECT_EQ(config.door_dir, "DOORS\\");
    // The door manager's reading keeps the backslash, while the host's gives the same directory
    // with a slash.
    EXPECT_EQ(read_host_door_directory(files), std::optional<std::string>("DOORS/"));
}

TEST(VorlenConfigStreaming, HostDoorDirectoryOfAShortOrMissingFile) {
    fakes::MemoryFiles files;
    EXPECT_EQ(read_host_door_directory(files), std::nullopt);
    EXPECT_EQ(read_vorlen_config(files), std::nullopt);
    // The file has one setting and then nothing but empty lines. The host's reading answers with
    // no value here, where the door manager's throws for a missing setting.
    files.files["VORLEN.CFG"] = crlf({"BBS", ""}) + std::string(100000, '\n');
    EXPECT_EQ(read_host_door_directory(files), std::nullopt);
}

}  // namespace
}  // namespace quelvan::formats
