// DOS name rules on names alone, and the in-memory file system that must
// apply them as the real one does.
#include "common/dos_names.h"

#include <gtest/gtest.h>

#include "common/execution_error.h"
#include "common/lines.h"
#include "fakes/memory_files.h"

namespace quelvan {
namespace {

// with_slashes changes only the backslashes and keeps the drive. plain_path also cuts a leading
// drive, which is exactly one letter and a colon: C:DB/TECH.001 becomes DB/TECH.001, while 1: and
// AB: stay part of the name. Neither changes the case of the letters.
TEST(DosNames, PathsTakeBackslashesAsSeparatorsAndDropTheDriveLetter) {
    const struct {
        const char* given;
        const char* with_slashes;
        const char* plain;
    } cases[] = {
        {"DB\\TECH\\", "DB/TECH/", "DB/TECH/"},
        {"c:\\bbs\\Doors\\", "c:/bbs/Doors/", "/bbs/Doors/"},
        {"C:DB/TECH.001", "C:DB/TECH.001", "DB/TECH.001"},
        {"1:DB", "1:DB", "1:DB"},  // not a drive letter
        {"AB:X", "AB:X", "AB:X"},
        {"", "", ""},
        {"C:", "C:", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(dos_names::with_slashes(c.given), c.with_slashes);
        EXPECT_EQ(dos_names::plain_path(c.given), c.plain);
    }
}

// A pattern has to cover the whole name. A star may stand for nothing, a question mark takes
// exactly one character: TECH?.IDX fails on TECH12.IDX because the 2 is left over where the dot
// must come.
TEST(DosNames, PatternsIgnoreCase) {
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"TECH*.IDX", "tech0.idx", true},
        {"TECH?.IDX", "TECH12.IDX", false},
        {"*", "", true},
        {"A*B*C", "axxbyyc", true},
        {"A*B*C", "axxbyy", false},
        {"?", "", false},
        {"*.IDX", "TECH0.IDXX", false},
        {"T*0.IDX", "TECH0.IDX", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos_names::matches_pattern(c.pattern, c.name), c.match)
            << c.pattern << " " << c.name;
    EXPECT_TRUE(dos_names::same_name("N0call.Bat", "N0CALL.BAT"));
    EXPECT_FALSE(dos_names::same_name("N0CALL.BA", "N0CALL.BAT"));
    EXPECT_EQ(dos_names::bare_name("tech0.Idx"), "TECH0.IDX");
}

TEST(DosNames, ExactThenUpperThenLowerThenByteOrder) {
    const std::vector<std::string> entries = {"tool", "Tool", "TOOL", "tOol", "other"};
    EXPECT_EQ(dos_names::pick_entry(entries, "tOol"), "tOol");
    // No entry is spelled ToOL, so the all-upper-case one wins although tool and Tool stand before
    // it in the list.
    EXPECT_EQ(dos_names::pick_entry(entries, "ToOL"), "TOOL");
    // Without an exact or an upper-case entry, tool leads as the lower-case one. The other two
    // follow in byte order, where T sorts before t.
    EXPECT_EQ(dos_names::matching_entries({"tOol", "Tool", "tool"}, "TOOl"),
              (std::vector<std::string>{"tool", "Tool", "tOol"}));
    EXPECT_EQ(dos_names::pick_entry(entries, "tools"), std::nullopt);
}

TEST(Lines, PiecesSplitAnywhereGiveTheSameLines) {
    // CR LF, a lone CR and a lone LF each end a line, so LF CR LF after three gives one empty
    // line. The 0x1A byte ends the text and drops what follows. The literal is split there because
    // the hex escape would otherwise take in the first letters of after.
    const std::string text =
        "one\r\ntwo\rthree\n\r\nfour\r\x1a"
        "after";
    const std::vector<std::string> whole = split_lines(text);
    EXPECT_EQ(whole, (std::vector<std::string>{"one", "two", "three", "", "four"}));
    // Pieces of one byte part each CR from its LF, so the splitter has to remember a CR between
    // two feeds or it would report an extra empty line.
    for (std::size_t size = 1; size <= text.size(); ++size) {
        LineSplitter splitter;
        std::vector<std::string> lines;
        auto keep = [&](std::string_view line) { lines.emplace_back(line); };
        for (std::size_t at = 0; at < text.size(); at += size)
            splitter.feed(std::string_view(text).substr(at, size), keep);
        splitter.finish(keep);
        EXPECT_EQ(lines, whole) << "pieces of " << size;
    }
    // A last line without an end still counts, and an end at the very end adds no empty line.
    EXPECT_EQ(split_lines("last"), std::vector<std::string>{"last"});
    EXPECT_EQ(split_lines("a\r"), std::vector<std::string>{"a"});
}

TEST(MemoryFiles, FollowsTheDosNameRules) {
    fakes::MemoryFiles files;
    files.files["db/Tech0.idx"] = "0\r\n";
    files.files["db/TECH1.IDX"] = "1\r\n";
    files.files["doors/n0call.bat"] = "door\r\n";
    EXPECT_TRUE(files.exists("DB/", "TECH0.IDX"));
    EXPECT_FALSE(files.exists("DB/", "tech0.idx")) << "a search returns upper case";
    EXPECT_FALSE(files.exists("DB/", "TECH2.IDX"));
    EXPECT_EQ(files.find("DB/", "TECH*.IDX"),
              (std::vector<std::string>{"TECH0.IDX", "TECH1.IDX"}));
    // The directory and the name are both found whatever their case; the bytes come from the entry
    // stored as doors/n0call.bat.
    EXPECT_EQ(files.read_bytes("DOORS\\N0CALL.BAT"), "door\r\n");
    EXPECT_EQ(files.read_lines("C:DB/TECH0.IDX"), std::vector<std::string>{"0"});
    files.replace_lines("DOORS/N0CALL.BAT", {"new"});
    EXPECT_EQ(files.files.at("doors/n0call.bat"), "new\r\n");
    // The new file goes under the directory's stored spelling, doors, but keeps its own name as
    // given.
    files.open_output("DOORS/U.BAT", WriteMode::Append)->line("made");
    EXPECT_EQ(files.files.at("doors/U.BAT"), "made\r\n") << "a new file as built";
    try {
        files.open_output("NODIR/X.OUT", WriteMode::Truncate);
        ADD_FAILURE() << "a missing directory";
    } catch (const ExecutionError& failure) {
        EXPECT_EQ(failure.number(), error::path_not_found);
    }
    // Names owned by the run are looked up exactly.
    files.files["u.out"] = "old";
    // Exact lookup means U.OUT no longer finds u.out, so the remove below must leave that entry
    // alone and must not throw.
    files.own_exactly({"U.OUT"});
    EXPECT_FALSE(files.exists("", "U.OUT"));
    files.remove("U.OUT");
    EXPECT_EQ(files.files.count("u.out"), 1u);
}

TEST(MemoryFiles, LastFileOpenedGoesBackAfterACompleteRewrite) {
    fakes::MemoryFiles files;
    files.files["A.IDX"] = "a\r\n";
    files.files["U.BAT"] = "u\r\n";
    files.read_lines("A.IDX");
    files.read_lines("U.BAT");
    auto out = files.open_output("U.BAT", WriteMode::Replace);
    EXPECT_EQ(files.last_opened(), "U.BAT");
    out->line("v");
    out->close();
    // Closing goes back past the earlier read of U.BAT as well, to the last file with another
    // name.
    EXPECT_EQ(files.last_opened(), "A.IDX");
    files.open_output("U.BAT", WriteMode::Replace)->abandon();
    EXPECT_EQ(files.last_opened(), "U.BAT") << "an abandoned rewrite is not done";
}

}  // namespace
}  // namespace quelvan
