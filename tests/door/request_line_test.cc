// The door manager's request line and command words run in this process:
// reply and door names, unrecognised words, a missing VORLEN.CFG, HELP and
// its files in the door directory, and the banner that ends a reply.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "door/door_texts.h"
#include "support/site_builder.h"
#include "support/site_runs.h"

namespace quelvan::test {
namespace {

using namespace door_texts;

// A site held in memory for the door manager, run in this process: the
// same calls as a temporary directory, so that a test reads as one.
class MemorySite {
  public:
    void write(const std::string& name, const std::string& bytes) {
        site_.write(name, bytes);
    }
    // A file's bytes; fails the test when it is missing.
    std::string read(const std::string& name) const {
        std::optional<std::string> bytes = site_.read(name);
        EXPECT_TRUE(bytes.has_value()) << name << " is missing";
        return bytes.value_or("");
    }
    bool exists(const std::string& name) const { return site_.exists(name); }
    void mkdir(const std::string& name) { site_.file_system().dirs.insert(name); }
    InProcessRun run(const std::string& line) { return site_.vorlen(line); }

  private:
    InProcessSite site_{SiteBuilder()};
};

InProcessRun door(MemorySite& dir, const std::string& line) {
    return dir.run(line);
}

TEST(DoorCommandWord, UnrecognisedCommand) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    InProcessRun r = door(dir, "@U1 <U1> *LIST");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"), text({"*** What?", "DOOR ? for help"}));
}

TEST(DoorCommandWord, MissingConfigurationForGoto) {
    MemorySite dir;
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"), text({"The sysop has not configured this program"}));
    EXPECT_FALSE(dir.exists("U1.BAT"));
}

TEST(HelpCommand, NeitherFilePresent) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    InProcessRun r = door(dir, "@U1 <U1> *?");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        dir.read("U1.OUT"),
        text({"The information file has not been provided by the sysop at this time", "",
              kBanner}));
    EXPECT_TRUE(dir.exists("VORLEN.TRL"));
    EXPECT_EQ(dir.read("VORLEN.TRL"), "");
}

TEST(HelpCommand, TrailerNotCopiedWithoutInformationFile) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("VORLEN.TRL", "Trailer\r\n");
    door(dir, "@U1 <U1> *H");
    EXPECT_EQ(
        dir.read("U1.OUT"),
        text({"The information file has not been provided by the sysop at this time", "",
              kBanner}));
    EXPECT_EQ(dir.read("VORLEN.TRL"), "Trailer\r\n");
}

TEST(HelpCommand, InformationAndTrailerWithMixedLineEnds) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("VORLEN.REP", "Line one\nLine two\r\n\r\n  indented  \r\nlast");
    dir.write("VORLEN.TRL", "Trailer one\nTrailer two");
    door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"Line one", "Line two", "", "  indented  ", "last", "Trailer one",
                    "Trailer two", "", kBanner}));
}

TEST(HelpCommand, EmptyInformationFileAndTrailer) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("VORLEN.REP", "");
    dir.write("VORLEN.TRL", "73 de sysop\r\n");
    door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(dir.read("U1.OUT"), text({"73 de sysop", "", kBanner}));
}

TEST(HelpCommand, InformationFileWithoutTrailerCreatesIt) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("VORLEN.REP", "Info\r\n");
    door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(dir.read("U1.OUT"), text({"Info", "", kBanner}));
    EXPECT_EQ(dir.read("VORLEN.TRL"), "");
}

TEST(HelpCommand, EmptyCommandWordGivesHelp) {
    for (const std::string line :
         {"@U1 <U1> *", "@U1 <U1> * GOTO TECH", "@U1 *GOTO TECH <U1>", "@U1 <U1>*"}) {
        MemorySite dir;
        dir.write("VORLEN.CFG", standard_cfg());
        dir.write("VORLEN.REP", "Info\r\n");
        dir.write("VORLEN.TRL", "Trl\r\n");
        InProcessRun r = door(dir, line);
        EXPECT_EQ(r.status, 0) << line;
        EXPECT_EQ(dir.read("U1.OUT"), text({"Info", "Trl", "", kBanner})) << line;
        EXPECT_FALSE(dir.exists("U1.BAT")) << line;
    }
}

TEST(HelpCommand, HelpFilesComeFromTheDoorDirectory) {
    MemorySite dir;
    dir.write("VORLEN.CFG", crlf({"B", "doors\\", "TECH Tech", "QUELVAN"}));
    dir.mkdir("DOORS");
    dir.write("VORLEN.REP", "Wrong place\r\n");
    dir.write("DOORS/VORLEN.REP", "Right place\r\n");
    door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(dir.read("U1.OUT"), text({"Right place", "", kBanner}));
    EXPECT_TRUE(dir.exists("DOORS/VORLEN.TRL"));
    EXPECT_FALSE(dir.exists("VORLEN.TRL"));
}

TEST(HelpCommand, DoorFileLivesInTheDoorDirectory) {
    MemorySite dir;
    dir.write("VORLEN.CFG", crlf({"B", "DOORS/", "TECH Tech", "QUELVAN"}));
    dir.mkdir("DOORS");
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("DOORS/U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 1"} + kTechSection));
    EXPECT_FALSE(dir.exists("U1.BAT"));
}

TEST(DoorRequestLine, ReplyNameAfterFirstAtOfFirstWord) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "X@A@BC <U1> *LIST");
    EXPECT_EQ(dir.read("ABC.OUT"), text({"*** What?", "DOOR ? for help"}));
}

TEST(DoorRequestLine, NoAtInFirstWordGivesLoOut) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    InProcessRun r = door(dir, "U1 @ABC <U1> *LIST");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("LO.OUT"), text({"*** What?", "DOOR ? for help"}));
    EXPECT_FALSE(dir.exists("ABC.OUT"));
}

TEST(DoorRequestLine, DoorNameBrackets) {
    for (const std::string line :
         {"@U1 [U1] *EXIT", "@U1 <U1] *EXIT", "@U1 [U1> *EXIT"}) {
        MemorySite dir;
        dir.write("VORLEN.CFG", standard_cfg());
        door(dir, line);
        EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\n" + kNoDoor) << line;
    }
}

TEST(DoorRequestLine, StarInsideCommandWordIsDropped) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GO*TO  te\tch  rain");
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "RAIN"} + kTechSection));
}

TEST(DoorRequestLine, MissingAtDeletesLoOut) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("LO.OUT", "old reply\r\n");
    dir.write("U1.OUT", "other\r\n");
    InProcessRun r = door(dir, "U1 <U1> *EXIT");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(dir.exists("LO.OUT"));
    EXPECT_EQ(dir.read("U1.OUT"), "other\r\n");
    EXPECT_FALSE(dir.exists("U1.BAT"));
}

TEST(DoorRequestLine, OldReplyIsReplaced) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.OUT", "a much longer old reply that must not survive\r\n");
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"No database was open, Enter DOOR I for those available"}));
}

TEST(DoorRequestLine, OpeningBracketInsideDoorNameIsDropped) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <<U<1> *EXIT");
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\n" + kNoDoor);
}

TEST(DoorRequestLine, TabInsideCommandWordIsKept) {
    for (const std::string line : {"@U1 <U1> *EX\tIT", "@U1 <U1> *EXIT\t x"}) {
        MemorySite dir;
        dir.write("VORLEN.CFG", standard_cfg());
        door(dir, line);
        EXPECT_EQ(dir.read("U1.OUT"), text({"*** What?", "DOOR ? for help"})) << line;
        EXPECT_FALSE(dir.exists("U1.BAT")) << line;
    }
}

TEST(DoorRequestLine, BytesAbove127BelongToWords) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO TECH caf\xe9 \x7f\x01z");
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "CAF\xe9 \x7fZ"} +
                   kTechSection));
}

TEST(DoorRequestLine, EmptyReplyNameAfterAt) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("LO.OUT", "old\r\n");
    door(dir, "@ <U1> *EXIT");
    EXPECT_EQ(dir.read("LO.OUT"),
              text({"No database was open, Enter DOOR I for those available"}));
}

TEST(HelpCommand, DoorDirectoryFoundWhateverItsLetterCase) {
    MemorySite dir;
    dir.write("VORLEN.CFG", crlf({"B", "  site/doors\\  ", "TECH Tech", "QUELVAN"}));
    dir.mkdir("site/doors");
    dir.write("site/doors/vorlen.rep", "Found\n");
    door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(dir.read("U1.OUT"), text({"Found", "", kBanner}));
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("site/doors/U1.BAT"), "@GOTO NONE\r\n" + kNoDoor);
}

TEST(DoorRequestLine, ReplyNameWithPathIsRefusedBeforeAnyDeletion) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1/X.OUT", "not to be deleted\r\n");
    InProcessRun r = door(dir, "@U1/X <U1> *EXIT");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(dir.read("U1/X.OUT"), "not to be deleted\r\n");
    EXPECT_FALSE(dir.exists("U1.BAT"));
    EXPECT_FALSE(dir.exists("LO.OUT"));
}

TEST(DoorBanner, BannerBeginsWithTheFixedText) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *?");
    const std::string reply = dir.read("U1.OUT");
    const std::string prefix = "\r\n\r\nVorlen V2.13G, Real time server";
    EXPECT_NE(reply.find(prefix), std::string::npos) << reply;
}

}  // namespace
}  // namespace quelvan::test
