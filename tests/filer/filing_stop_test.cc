// A text found unfit while it is copied into its data file (a file of an
// import folder changed after it was checked) stops the filing there: the
// texts before it are filed completely, and the lines and files of the
// numbers after them are as they were.
#include <gtest/gtest.h>

#include "common/files.h"
#include "filer/database.h"
#include "filer/filing.h"
#include "filer/memory_site.h"
#include "filer/newest.h"

namespace quelvan::test {
namespace {

// Database TECH holding 000 to 003, newest 001: the next texts go over 002
// and 003.
void old_texts(const MemoryFilerSite& site) {
    std::vector<std::string> index;
    for (int n = 0; n < 4; ++n) {
        std::string tag = ".00" + std::to_string(n);
        index.push_back(filed_line(tag, "N0OLD", "Old " + std::to_string(n)));
        site.dir.write("tech/TECH" + tag, crlf({"old " + std::to_string(n)}));
    }
    site.dir.write("tech/TECH0.IDX", crlf(index));
    site.dir.write("LASTTECH", "1\r\n");
}

filer::Text good(const std::string& subject) {
    return {"N0NEW", subject, [subject](OutputFile& out) {
                out.line(subject);
                return std::string();
            }};
}

// Writes part of its text and then finds it unfit.
filer::Text unfit() {
    return {"N0NEW", "Unfit", [](OutputFile& out) {
                out.line("half of a text");
                return std::string("in/b: changed after it was checked");
            }};
}

filer::Filing file(MemoryFilerSite& site, const std::vector<filer::Text>& texts) {
    FileSystem& files = site.disk();
    filer::Target target;
    EXPECT_EQ(filer::open_database(files, "TECH", target), "");
    filer::Newest newest = filer::read_newest(files, target);
    return filer::file_texts(files, target, newest, texts);
}

TEST(FilingStop, TheTextsBeforeAnUnfitOneAreFiledAndTheRestKept) {
    MemoryFilerSite site;
    old_texts(site);
    filer::Filing filing = file(site, {good("New A"), unfit(), good("New C")});
    EXPECT_EQ(filing.numbers, std::vector<int>{2});
    EXPECT_EQ(filing.problem, "in/b: changed after it was checked");
    EXPECT_EQ(
        site.dir.read("tech/TECH0.IDX"),
        crlf({filed_line(".000", "N0OLD", "Old 0"), filed_line(".001", "N0OLD", "Old 1"),
              filed_line(".002", "N0NEW", "New A"),
              filed_line(".003", "N0OLD", "Old 3")}));
    EXPECT_EQ(site.dir.read("tech/TECH.002"), crlf({"New A"}));
    EXPECT_EQ(site.dir.read("tech/TECH.003"), crlf({"old 3"}));
    EXPECT_FALSE(site.dir.exists("tech/TECH.004"));
    EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"2"}));
}

TEST(FilingStop, AnUnfitFirstTextChangesNothing) {
    MemoryFilerSite site;
    old_texts(site);
    auto before = site.files();
    filer::Filing filing = file(site, {unfit(), good("New B")});
    EXPECT_TRUE(filing.numbers.empty());
    EXPECT_EQ(filing.problem, "in/b: changed after it was checked");
    EXPECT_EQ(site.files(), before);
}

}  // namespace
}  // namespace quelvan::test
