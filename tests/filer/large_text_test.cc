// Texts larger than the 64 KB block that dbfile reads them in: filed byte
// for byte as a small text would be, refused for a fault in a late block
// with nothing changed, and recognised as filed already (or not) when
// their blocks are compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/input.h"
#include "filer/memory_site.h"

namespace quelvan::test {
namespace {

// The block dbfile reads a text in.
constexpr std::size_t kBlock = kBlockSize;

// A text of about 300 KB whose line ends fall on the block edges in every
// way: a CR LF split between the first two blocks, a lone CR closing the
// second block, an LF opening the fourth, and lines that run across the
// edges; with the data file it gives, built line by line.
struct LargeText {
    std::string bytes;
    std::string data_file;
};

LargeText large_text() {
    LargeText text;
    std::vector<std::string> lines;
    auto add = [&](const std::string& line, const std::string& end) {
        text.bytes += line + end;
        lines.push_back(line);
    };
    // Lines of 1000 bytes up to `edge`, and one that ends there with `end`.
    auto fill_to = [&](std::size_t edge, char c, const std::string& end) {
        while (text.bytes.size() + 2000 < edge)
            add(std::string(999, c), "\n");
        add(std::string(edge - text.bytes.size() - 1, c), end);
    };
    add("Subject line of a large text", "\n");
    // The CR is the block's last byte, its LF the next block's first.
    fill_to(kBlock, 'a', "\r\n");
    // Short lines in the three ways of ending one, up to a lone CR as the
    // last byte of the second block.
    for (int n = 0; text.bytes.size() < kBlock + 3000; ++n) {
        const char* ends[] = {"\n", "\r\n", "\r"};
        add("line " + std::to_string(n) + " of the middle", ends[n % 3]);
    }
    fill_to(2 * kBlock, 'b', "\r");
    add("after the lone CR", "\n");
    // A blank line and a line of tabs and form feeds, kept as they are.
    add("", "\r\n");
    add("\tcolumns\tand\fa page", "\n");
    // The third block ends in a line whose LF opens the fourth.
    fill_to(3 * kBlock + 1, 'c', "\n");
    // A line of 20,000 bytes across the fourth block edge, and one longer
    // than the longest line read as a value: a text is filed whole.
    add(std::string(20000, 'd'), "\n");
    add(std::string(40000, 'e'), "\r\n");
    for (int k = 0; text.bytes.size() < 340000; ++k)
        add("closing line " + std::to_string(k), "\n");
    add("the last line, without a line end", "");
    text.data_file = crlf(lines);
    return text;
}

// The same lines, each ending in LF.
std::string with_lf_ends(const std::string& data_file) {
    std::string bytes;
    for (std::size_t at = 0; at < data_file.size(); ++at) {
        if (data_file.compare(at, 2, "\r\n") != 0)
            bytes += data_file[at];
    }
    return bytes;
}

std::vector<std::string> add_args() {
    return {"add", "TECH", "--from", "N0CALL", "--subject", "Large"};
}

TEST(LargeText, IsFiledByteForByteByAddImportAndReplace) {
    const LargeText text = large_text();
    ASSERT_GT(text.bytes.size(), 4 * kBlock);
    ASSERT_EQ(text.bytes.substr(kBlock - 1, 2), "\r\n");
    ASSERT_EQ(text.bytes.substr(2 * kBlock - 1, 2), "\ra");
    ASSERT_EQ(text.bytes.substr(3 * kBlock - 1, 2), "c\n");
    {
        SCOPED_TRACE("add");
        MemoryFilerSite site;
        RunResult run = site.dbfile(add_args(), text.bytes);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "000\n");
        EXPECT_EQ(site.dir.read("tech/TECH.000"), text.data_file);
    }
    {
        SCOPED_TRACE("add, ending in a Ctrl-Z and a line end in a late block");
        MemoryFilerSite site;
        RunResult run = site.dbfile(add_args(), text.bytes + "\r\n\x1a\r\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(site.dir.read("tech/TECH.000"), text.data_file);
    }
    {
        SCOPED_TRACE("import, its subject from the first line");
        MemoryFilerSite site;
        site.dir.write("in/large.txt", text.bytes);
        RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "000 large.txt\n");
        EXPECT_EQ(site.dir.read("tech/TECH.000"), text.data_file);
        EXPECT_EQ(site.dir.read("tech/TECH0.IDX"),
                  crlf({filed_line(".000", "N0CALL", "Subject line of a large text")}));
    }
    {
        SCOPED_TRACE("replace");
        MemoryFilerSite site;
        ASSERT_EQ(site.add("TECH", "N0CALL", "Small", "small\n").status, 0);
        site.dir.write("new.txt", text.bytes);
        RunResult run = site.dbfile({"replace", "TECH", "0", "new.txt"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(site.dir.read("tech/TECH.000"), text.data_file);
    }
}

// Lines longer than the longest line read as a value (32,767 bytes) are
// a text's own: add, import and replace file them whole, and READ gives
// them back byte for byte.
TEST(LargeText, LongLinesComeBackWholeThroughRead) {
    for (std::size_t length : {40000u, 100000u}) {
        const std::string text = "Long lines\r\n" + std::string(length, 'L') + "\r\n" +
                                 std::string(length, 'M') + "\r\nend\r\n";
        auto read_back = [&](MemoryFilerSite& site, const char* number) {
            std::string reply = site.ask(std::string("READ ") + number);
            EXPECT_EQ(reply.substr(0, text.size()), text);
            EXPECT_EQ(reply.substr(text.size(), 2), "\r\n");
        };
        SCOPED_TRACE(length);
        {
            SCOPED_TRACE("add");
            MemoryFilerSite site;
            ASSERT_EQ(site.add("TECH", "N0CALL", "Long", "skip\n").status, 0);
            ASSERT_EQ(site.dbfile(add_args(), text).status, 0);
            EXPECT_EQ(site.dir.read("tech/TECH.001"), text);
            read_back(site, "1");
        }
        {
            SCOPED_TRACE("import");
            MemoryFilerSite site;
            ASSERT_EQ(site.add("TECH", "N0CALL", "Long", "skip\n").status, 0);
            site.dir.write("in/long.txt", text);
            RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(site.dir.read("tech/TECH.001"), text);
            read_back(site, "1");
        }
        {
            SCOPED_TRACE("replace");
            MemoryFilerSite site;
            ASSERT_EQ(site.add("TECH", "N0CALL", "Short", "short\n").status, 0);
            ASSERT_EQ(site.add("TECH", "N0CALL", "Short", "short again\n").status, 0);
            site.dir.write("new.txt", text);
            ASSERT_EQ(site.dbfile({"replace", "TECH", "1", "new.txt"}).status, 0);
            EXPECT_EQ(site.dir.read("tech/TECH.001"), text);
            read_back(site, "1");
        }
    }
}

// Two texts alike in their first 32,767 bytes and different after them
// are two texts: import files the second beside the first, and files both
// of one folder.
TEST(LargeText, TextsThatDifferOnlyPastTheLongestValueAreBothFiled) {
    const std::string head = "Same start\n" + std::string(40000, 's');
    const std::string one = head + "one\n", other = head + "two\n";
    {
        SCOPED_TRACE("against a filed text");
        MemoryFilerSite site;
        ASSERT_EQ(site.dbfile(add_args(), one).status, 0);
        site.dir.write("in/other", other);
        RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "001 other\n");
        EXPECT_EQ(site.ask("READ 1").substr(0, head.size() + 6),
                  crlf({"Same start", std::string(40000, 's') + "two"}));
    }
    {
        SCOPED_TRACE("in one folder");
        MemoryFilerSite site;
        site.dir.write("in/a", one);
        site.dir.write("in/b", other);
        RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "000 a\n001 b\n");
    }
}

TEST(LargeText, ImportTakesTheSubjectFromAFirstLineInALaterBlock) {
    MemoryFilerSite site;
    // Blank lines fill the first block; the subject stands past its edge.
    std::string text = std::string(kBlock - 3, '\n') + " \t Beyond the first block \r\n";
    text += std::string(3 * kBlock, 'x') + "\n";
    site.dir.write("in/late", text);
    RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(site.dir.read("tech/TECH0.IDX"),
              crlf({filed_line(".000", "N0CALL", "Beyond the first block")}));
}

// A fault far into the text is found only once its block is read; by then
// nothing may have been written where the server can see it.
TEST(LargeText, AFaultInALateBlockIsRefusedWithNothingChanged) {
    const std::string good = large_text().bytes;
    struct Case {
        const char* what;
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"a NUL in the last block", good + std::string("\0", 1) + "end\n",
         "it holds NUL bytes, so it is not text"},
        {"a NUL after a Ctrl-Z in a late block", good + "\x1a" + std::string("\0", 1),
         "it holds NUL bytes, so it is not text"},
        {"a byte after a Ctrl-Z in a late block", good + "\x1a\r\nmore\r\n",
         "it holds a Ctrl-Z before its end; the server would stop reading there"},
        {"a Ctrl-Z ending one block and text opening the next",
         good.substr(0, 2 * kBlock - 1) + "\x1a" + good.substr(2 * kBlock),
         "it holds a Ctrl-Z before its end; the server would stop reading there"},
        {"blanks across several blocks", std::string(3 * kBlock, ' ') + "\r\n\f\t",
         "it is empty"},
    };
    // Filed over the oldest text of a full ring: the data file and index
    // line of 000 are what a careless order would lose first.
    auto full_ring = [](const MemoryFilerSite& site) {
        site.dir.write("LASTTECH", "99\r\n");
        site.dir.write("tech/TECH0.IDX", crlf({filed_line(".000", "N0OLD", "Oldest")}));
        site.dir.write("tech/TECH.000", "oldest\r\n");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        struct Way {
            const char* name;
            std::vector<std::string> args;
            std::string input;
            std::string message;
        };
        const Way ways[] = {
            {"add", add_args(), c.text,
             std::string("dbfile: the text cannot be filed: ") + c.problem},
            {"import",
             {"import", "TECH", "in", "--from", "N0CALL", "--subject", "x"},
             "",
             std::string("dbfile: in/b.txt: ") + c.problem},
            {"replace",
             {"replace", "TECH", "0", "in/b.txt"},
             "",
             std::string("dbfile: in/b.txt cannot be filed: ") + c.problem},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            MemoryFilerSite site("100");
            full_ring(site);
            site.dir.write("in/a.txt", "A good text\n");
            site.dir.write("in/b.txt", c.text);
            auto before = site.files();
            RunResult run = site.dbfile(way.args, way.input);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, way.message + "\ndbfile: nothing was changed\n");
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(site.files(), before);
        }
    }
}

// A text that cannot be filed is named before a lock that cannot be had,
// as when the text was read first: the whole of it is still read.
TEST(LargeText, AFaultInALateBlockIsNamedBeforeABusyLock) {
    MemoryFilerSite site;
    ASSERT_EQ(site.add("TECH", "N0CALL", "First", "First\n").status, 0);
    site.disk().locked.insert("tech/TECH.LCK");  // another run holds it
    auto before = site.files();
    std::vector<std::string> args = add_args();
    args.insert(args.end(), {"--wait", "0.1"});
    RunResult run = site.dbfile(args, large_text().bytes + std::string("\0", 1));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "dbfile: the text cannot be filed: it holds NUL bytes, so it is not text\n"
              "dbfile: nothing was changed\n");
    EXPECT_EQ(site.files(), before);
}

TEST(LargeText, ImportFindsALargeTextFiledAlready) {
    const LargeText text = large_text();
    struct Case {
        const char* what;
        std::string in_folder;
    };
    const Case cases[] = {
        {"the same bytes", text.bytes},
        {"the same lines with other line ends", with_lf_ends(text.data_file)},
        {"the data file itself", text.data_file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFilerSite site;
        ASSERT_EQ(site.add("TECH", "N0CALL", "Small", "small\n").status, 0);
        ASSERT_EQ(site.dbfile(add_args(), text.bytes).out, "001\n");
        site.dir.write("in/again.txt", c.in_folder);
        site.dir.write("in/new.txt", "A new text\n");
        RunResult run =
            site.dbfile({"import", "TECH", "in", "--from", "N0CALL", "--subject", "s"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err,
                  "dbfile: in/again.txt: skipped, the same text is filed as 001\n");
        EXPECT_EQ(run.out, "002 new.txt\n");
    }
}

// Texts of the very size of a filed one, or agreeing with it in every
// block but one, are other texts.
TEST(LargeText, ASameSizeTextThatDiffersIsNoDuplicate) {
    const LargeText text = large_text();
    // One byte that is no line end made another.
    auto changed_at = [&](std::size_t at) {
        std::string bytes = text.data_file;
        while (bytes[at] == '\r' || bytes[at] == '\n')
            ++at;
        bytes[at] = bytes[at] == 'x' ? 'y' : 'x';
        return bytes;
    };
    std::size_t first_end = text.data_file.find("\r\n");
    std::size_t second_end = text.data_file.find("\r\n", first_end + 2);
    std::string swapped = text.data_file.substr(first_end + 2, second_end - first_end) +
                          text.data_file.substr(0, first_end + 2) +
                          text.data_file.substr(second_end + 2);
    std::string line_end_added = text.data_file;
    line_end_added.replace(100, 2, "\r\n");
    struct Case {
        const char* what;
        std::string in_folder;
    };
    const Case cases[] = {
        {"one byte of the first block", changed_at(10)},
        {"one byte of a middle block", changed_at(2 * kBlock + 5)},
        {"the last byte before the last line end", changed_at(text.data_file.size() - 3)},
        {"the first two lines swapped", swapped},
        {"two bytes made a line end", line_end_added},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFilerSite site;
        ASSERT_EQ(site.dbfile(add_args(), text.bytes).out, "000\n");
        site.dir.write("in/other.txt", c.in_folder);
        RunResult run =
            site.dbfile({"import", "TECH", "in", "--from", "N0CALL", "--subject", "s"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "001 other.txt\n");
        EXPECT_EQ(site.dir.read("tech/TECH.001").size(), text.data_file.size());
        EXPECT_EQ(site.dir.read("tech/TECH.001"), c.in_folder);
    }
}

}  // namespace
}  // namespace quelvan::test
