// The help words: VORLEN.REP and VORLEN.TRL from the door directory.
#include <gtest/gtest.h>

#include "door_site.h"

namespace quelvan::test {
namespace {

// The whole reply when VORLEN.REP is absent. The empty line and the banner close it just as they
// close a reply built from the files.
const std::string no_information =
    crlf({"The information file has not been provided by the sysop at this time", "",
          door::banner});

TEST(HelpTest, NeitherFileGivesTheFixedTextAndCreatesTheTrailer) {
    DoorSite site;
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *HELP"), no_information);
    EXPECT_TRUE(site.dir.exists("doors/VORLEN.TRL"));
    EXPECT_EQ(slurp(site.dir.file("doors/VORLEN.TRL")), "");
}

// The fixed text replaces the trailer as well as the information file. The second check shows that
// a trailer already there keeps its text, so creating the file must not empty an existing one.
TEST(HelpTest, TrailerIsNotCopiedWithoutInformationFile) {
    DoorSite site;
    site.dir.write("doors/VORLEN.TRL", "73 de the sysop\r\n");
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *?"), no_information);
    EXPECT_EQ(slurp(site.dir.file("doors/VORLEN.TRL")), "73 de the sysop\r\n");
}

TEST(HelpTest, BothFilesAreCopiedWithCrLf) {
    DoorSite site;
    // Line ends as a sysop's editor may leave them: LF, CR LF, none at the end.
    site.dir.write("doors/VORLEN.REP",
                   "DOOR I     lists the databases\nDOOR GOTO  opens one\r\n\r\n"
                   "DOOR EXIT  closes it");
    site.dir.write("doors/VORLEN.TRL", "73 de the sysop\n");
    // Each line is sent with CR LF whatever ended it in the file. The last line of VORLEN.REP has
    // no line end and gets one, so the trailer starts on a line of its own.
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *HELP"),
              crlf({"DOOR I     lists the databases", "DOOR GOTO  opens one", "",
                    "DOOR EXIT  closes it", "73 de the sysop", "", door::banner}));
}

// An empty VORLEN.REP counts as present: the trailer is copied and the fixed text is not sent.
TEST(HelpTest, EmptyInformationFile) {
    DoorSite site;
    site.dir.write("doors/VORLEN.REP", "");
    site.dir.write("doors/VORLEN.TRL", "73 de the sysop\r\n");
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *H"),
              crlf({"73 de the sysop", "", door::banner}));
}

TEST(HelpTest, EmptyTrailerFile) {
    DoorSite site;
    site.dir.write("doors/VORLEN.REP", "Help text\r\n");
    site.dir.write("doors/VORLEN.TRL", "");
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *HELP"),
              crlf({"Help text", "", door::banner}));
}

TEST(HelpTest, InformationFileWithoutTrailer) {
    DoorSite site;
    // The lower-case name is found too, so the lookup of the file ignores letter case.
    site.dir.write("doors/vorlen.rep", "Help text\r\n");
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *HELP"),
              crlf({"Help text", "", door::banner}));
    EXPECT_TRUE(site.dir.exists("doors/VORLEN.TRL"));
}

TEST(HelpTest, EveryHelpWord) {
    DoorSite site;
    site.dir.write("doors/VORLEN.REP", "Help text\r\n");
    // All requests run on one site, so the trailer is absent only before the first. The reply has
    // to stay the same afterwards.
    for (const char* request :
         {"@USER1 <USER1> *?", "@USER1 <USER1> *H", "@USER1 <USER1> *HELP",
          "@USER1 <USER1> *help", "@USER1 <USER1> *HELP TOPIC", "@USER1 <USER1> *H TOPIC",
          "@USER1 <USER1> *", "@USER1 <USER1> * HELP", "@USER1 *GOTO TECH <USER1>"}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(site.reply_to(request), crlf({"Help text", "", door::banner}));
    }
    // The command word before the door name was passed over: nothing opened.
    EXPECT_FALSE(site.dir.exists("doors/USER1.BAT"));
}

}  // namespace
}  // namespace quelvan::test
