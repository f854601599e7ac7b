// Keeping the texts of a database: import run twice, list, remove and
// replace, each leaving dbfile check clean; run in this process on a site
// made in memory by dbfile init and create.
#include <gtest/gtest.h>

#include "filer/memory_site.h"

namespace quelvan::test {
namespace {

// Files, lists, removes and replaces texts in the database WX and checks what the sysop sees and
// what is left on the disk. Most tests start from fill, which creates WX and imports three texts
// as 001 to 003, and the numbers expected later rest on that. After a change, expect_clean has
// dbfile check confirm that texts and index still agree. Paths given to site.top start above the
// site, while dbfile runs inside it, so the same file is in/a.txt for one and ../in/a.txt for the
// other.
bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The files are imported in the order of their names, and the first line of each becomes its
// subject. A file added here would shift the numbers that the tests expect.
void fill(MemorySysopSite& site) {
    EXPECT_EQ(site.create("WX", "Weather reports").status, 0);
    site.top.write("in/a.txt", "Rain at noon\nfour mm\n");
    site.top.write("in/b.txt", "Gale warning\nforce 8\n");
    site.top.write("in/c.txt", "Fog at dawn\nvisibility 50 m\n");
    RunResult run = site.dbfile({"import", "WX", "../in", "--from", "N0WX"});
    EXPECT_EQ(run.status, 0) << run.err;
}

// Asks about WX by name, so the site must have that database.
void expect_clean(MemorySysopSite& site) {
    RunResult check = site.dbfile({"check", "WX"});
    EXPECT_EQ(check.status, 0) << check.out;
}

TEST(Texts, ImportRunTwiceFilesEachTextOnce) {
    MemorySysopSite site;
    fill(site);
    site.top.write("in/d.txt", "Frost tonight\nminus 3\n");
    // The same command over the same folder, now with one new file: that one alone is filed, and
    // the three known texts are reported on standard error without making the run fail.
    RunResult again = site.dbfile({"import", "WX", "../in", "--from", "N0WX"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "004 d.txt\n");
    EXPECT_EQ(again.err,
              "dbfile: ../in/a.txt: skipped, the same text is filed as 001\n"
              "dbfile: ../in/b.txt: skipped, the same text is filed as 002\n"
              "dbfile: ../in/c.txt: skipped, the same text is filed as 003\n");
    RunResult third = site.dbfile({"import", "WX", "../in", "--from", "N0WX"});
    EXPECT_EQ(third.status, 0);
    EXPECT_EQ(third.out, "");
    EXPECT_TRUE(holds(third.err, "every text of ../in is filed already")) << third.err;
    // Still 4 after the third run: a skipped text uses up no number.
    EXPECT_EQ(site.read("LASTWX"), crlf({"4"}));
    expect_clean(site);
}

// The site's texts are stored in its code page; dbfile list shows them to
// the sysop's UTF-8 terminal as QUELVAN.SET names it, and as stored when
// it names none (a new site's file names none).
TEST(Texts, ListShowsTheSubjectsInTheSitesCodePage) {
    MemorySysopSite site;
    // Byte 81 is the u with two dots in CP437; the description is kept as given and comes back
    // decoded at the end of the test.
    ASSERT_EQ(site.create("WX", "Wetter f\x81r heute").status, 0);
    // Subjects that dbfile files are ASCII; others come from the producer of
    // the index files, in the site's code page.
    ASSERT_EQ(site.add("WX", "Gruesse", "Text\n").status, 0);
    std::string index = site.read("db/wx/WX0.IDX");
    // Has to stop the test on failure, since replacing at npos would throw.
    ASSERT_NE(index.find("Gruesse"), std::string::npos) << index;
    // Puts CP437 bytes into the index as another producer would. The literal is split before the
    // last "e" because that letter would otherwise be read as part of the hex escape.
    site.write("db/wx/WX0.IDX", index.replace(index.find("Gruesse"), 7,
                                              "Gr\x81\xe1"
                                              "e"));
    EXPECT_EQ(site.dbfile({"list", "WX"}).out,
              "001  N0ABC      Gr\x81\xe1"
              "e\n");
    // Nothing but the setting changes: the same stored bytes 81 and E1 now come out as the UTF-8
    // letters U+00FC and U+00DF.
    site.write("QUELVAN.SET", "charset = CP437\n");
    EXPECT_EQ(site.dbfile({"list", "WX"}).out,
              "001  N0ABC      Gr\u00fc\u00df"
              "e\n");
    RunResult all = site.dbfile({"list"});
    EXPECT_TRUE(holds(all.out, "Wetter f\u00fcr heute\n")) << all.out;
}

TEST(Texts, ListShowsNumberFromAndSubjectNewestFirst) {
    MemorySysopSite site;
    fill(site);
    RunResult list = site.dbfile({"list", "WX"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out,
              "003  N0WX       Fog at dawn\n"
              "002  N0WX       Gale warning\n"
              "001  N0WX       Rain at noon\n");
    // A second site with an empty database: still status 0, with the notice on standard error so
    // that the list itself stays empty.
    MemorySysopSite empty;
    ASSERT_EQ(empty.create("NETS", "Nets").status, 0);
    RunResult none = empty.dbfile({"list", "NETS"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "dbfile: NETS holds no texts yet\n");
}

TEST(Texts, RemoveTakesTheTextAndItsIndexLine) {
    MemorySysopSite site;
    fill(site);
    RunResult run = site.dbfile({"remove", "WX", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "dbfile: removed 002 from WX\n");
    EXPECT_FALSE(site.exists("db/wx/WX.002"));
    // The others keep their numbers: removing 002 leaves a gap and does not move 003 down.
    EXPECT_EQ(site.dbfile({"list", "WX"}).out,
              "003  N0WX       Fog at dawn\n001  N0WX       Rain at noon\n");
    expect_clean(site);
    // Once more is refused: the text is gone.
    RunResult again = site.dbfile({"remove", "WX", "2"});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(holds(again.err, "WX holds no text 002; dbfile list WX shows the texts"))
        << again.err;
}

// The newest text removed: the listings start at the one before it, and
// the next text takes the freed number.
TEST(Texts, RemovingTheNewestMovesTheNewestNumberBack) {
    MemorySysopSite site;
    fill(site);
    // Written with leading zeros, as the listing shows it; the plain 3 further down is accepted
    // too.
    ASSERT_EQ(site.dbfile({"remove", "WX", "003"}).status, 0);
    EXPECT_EQ(site.read("LASTWX"), crlf({"2"}));
    expect_clean(site);
    EXPECT_EQ(site.add("WX", "Sunny", "sun\n").out, "003\n");
    // Goes from the newest down, so the newest number has to step back each time until no text is
    // left.
    for (const char* n : {"3", "2", "1"})
        ASSERT_EQ(site.dbfile({"remove", "WX", n}).status, 0) << n;
    expect_clean(site);
    EXPECT_EQ(site.dbfile({"list", "WX"}).out, "");
}

TEST(Texts, ReplaceGivesTheTextNewContentAndKeepsOrChangesItsLine) {
    MemorySysopSite site;
    fill(site);
    site.top.write("fixed.txt", "Rain at noon\nfive mm, not four\n");
    RunResult run = site.dbfile({"replace", "WX", "1", "../fixed.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(site.read("db/wx/WX.001"), crlf({"Rain at noon", "five mm, not four"}));
    // Without --subject and --from the index line stays as it was. The leading line end in the
    // searched part ties the match to the start of a line; 001 is listed last, after the two newer
    // texts.
    EXPECT_TRUE(
        holds(site.dbfile({"list", "WX"}).out, "\n001  N0WX       Rain at noon\n"));
    RunResult retitled = site.dbfile({"replace", "WX", "1", "../fixed.txt", "--subject",
                                      "Rain, corrected", "--from", "g4abc"});
    ASSERT_EQ(retitled.status, 0) << retitled.err;
    // The call typed as g4abc is filed in capitals.
    EXPECT_TRUE(holds(site.read("db/wx/WX0.IDX"),
                      filed_line(".001", "G4ABC", "Rain, corrected")));
    expect_clean(site);
}

TEST(Texts, RemoveAndReplaceRefuseAndChangeNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    // Texts 7 and 9 are valid numbers that fill has not used, while 1000 is the first number past
    // a ring of 1000. The link points to a file that could be filed, and is still refused because
    // links are not followed. GOOD differs from an existing file just in its capitals, so no other
    // spelling may be tried.
    const Case cases[] = {
        {"no such text", {"remove", "WX", "9"}, "WX holds no text 009"},
        {"not a number", {"remove", "WX", "x1"}, "\"x1\" is not a text number of WX"},
        {"past the ring", {"remove", "WX", "1000"}, "give one from 0 to 999"},
        {"unknown database", {"remove", "HAM", "1"}, "unknown database HAM"},
        {"missing file", {"replace", "WX", "1", "../nowhere"}, "cannot read ../nowhere"},
        {"empty file",
         {"replace", "WX", "1", "../empty"},
         "../empty cannot be filed: it is empty"},
        {"bad call", {"replace", "WX", "1", "../good", "--from", "A,B"}, "holds a comma"},
        {"no such text to replace",
         {"replace", "WX", "7", "../good"},
         "WX holds no text 007"},
        // The file is read as typed, and only a regular file is.
        {"a FIFO",
         {"replace", "WX", "1", "../fifo"},
         "cannot read ../fifo: a FIFO; give a regular file that holds the new text"},
        {"a link",
         {"replace", "WX", "1", "../link"},
         "cannot read ../link: Too many levels"},
        {"a directory",
         {"replace", "WX", "1", "../in"},
         "cannot read ../in: not a regular file"},
        {"another spelling",
         {"replace", "WX", "1", "../GOOD"},
         "cannot read ../GOOD: No such"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySysopSite site;
        fill(site);
        // Every case gets all of these files, also those that do not use them; they must be in
        // place before the snapshot, or they would count as changes.
        site.top.write("empty", "");
        site.top.write("good", "A text\n");
        site.disk().others.insert("fifo");
        site.disk().links["link"] = "good";
        auto before = site.snapshot();
        RunResult run = site.dbfile(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(holds(run.err, c.message)) << run.err;
        // For replace this shows that the old text and its index line survive when the new text
        // cannot be taken.
        EXPECT_EQ(site.snapshot(), before);
    }
}

}  // namespace
}  // namespace quelvan::test
