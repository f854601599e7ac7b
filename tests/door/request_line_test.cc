// The door manager's request line and command words run in this process:
// reply and door names, unrecognised words, a missing VORLEN.CFG, HELP and
// its files in the door directory, and the banner that ends a reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_rows.h"
#include "door/door_texts.h"

namespace quelvan::test {
namespace {

using namespace door_texts;
using namespace door_rows;

// Expected by rows of both help tables below. It is defined above them because objects at
// namespace scope are initialised in the order of their definition within a file, and the tables
// use its value.
const std::string kNoInformation =
    crlf({"The information file has not been provided by the sysop at this time", "",
          kBanner});

// A row gives its name, the files the site starts with, the requests, and the files expected
// afterwards; kMissing stands for a file that must not exist. A fifth field holds the expected
// message. Without VORLEN.CFG, GOTO still answers the user but leaves no door file.
const DoorRow kCommandWordRows[] = {
    {"UnrecognisedCommand",
     standard_site(),
     {"@U1 <U1> *LIST"},
     {{"U1.OUT", crlf(kWhat)}}},
    {"MissingConfigurationForGoto",
     {},
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({"The sysop has not configured this program"})},
      {"U1.BAT", kMissing}},
     {"*** Quelvan ERROR *** Can't find setup file, have you edited VORLEN.CFG ? "}},
};

// Empty on purpose: everything a case needs is in its DoorRow. The separate class ties this table
// to its own suite name.
class CommandWord : public ::testing::TestWithParam<DoorRow> {};

// The body is the same for each row, so a new case needs only a new table entry.
TEST_P(CommandWord, GivesItsReply) {
    run_row(GetParam());
}

// row_name gives each test its name. GoogleTest requires these names to be unique within one
// instantiation and to hold no blanks or punctuation, which limits what the first field of a row
// may be.
INSTANTIATE_TEST_SUITE_P(DoorCommandWord, CommandWord,
                         ::testing::ValuesIn(kCommandWordRows), row_name);

// The help site: VORLEN.REP and VORLEN.TRL with one line each.
FileMap help_site() {
    // The two texts differ, so a reply shows that both files were copied and in which order.
    return standard_site({{"VORLEN.REP", "Info\r\n"}, {"VORLEN.TRL", "Trl\r\n"}});
}

// On the standard site the help and door files are named without a directory. The last two rows
// configure one instead: "doors\" has to find DOORS/, whatever the letter case and the kind of
// slash, and the VORLEN.REP outside it is a decoy that must not be sent. In the rows that send a
// GOTO but expect help, U1.BAT must be missing, which proves that the word was not carried out.
// "<U1>*" shows that the star needs no blank before it.
const DoorRow kHelpRows[] = {
    {"NeitherFilePresent",
     standard_site(),
     {"@U1 <U1> *?"},
     {{"U1.OUT", kNoInformation}, {"VORLEN.TRL", ""}}},
    {"TrailerNotCopiedWithoutInformationFile",
     standard_site({{"VORLEN.TRL", "Trailer\r\n"}}),
     {"@U1 <U1> *H"},
     {{"U1.OUT", kNoInformation}, {"VORLEN.TRL", "Trailer\r\n"}}},
    {"InformationAndTrailerWithMixedLineEnds",
     standard_site({{"VORLEN.REP", "Line one\nLine two\r\n\r\n  indented  \r\nlast"},
                    {"VORLEN.TRL", "Trailer one\nTrailer two"}}),
     {"@U1 <U1> *HELP"},
     {{"U1.OUT", crlf({"Line one", "Line two", "", "  indented  ", "last", "Trailer one",
                       "Trailer two", "", kBanner})}}},
    {"EmptyInformationFileAndTrailer",
     standard_site({{"VORLEN.REP", ""}, {"VORLEN.TRL", "73 de sysop\r\n"}}),
     {"@U1 <U1> *HELP"},
     {{"U1.OUT", crlf({"73 de sysop", "", kBanner})}}},
    {"InformationFileWithoutTrailerCreatesIt",
     standard_site({{"VORLEN.REP", "Info\r\n"}}),
     {"@U1 <U1> *HELP"},
     {{"U1.OUT", crlf({"Info", "", kBanner})}, {"VORLEN.TRL", ""}}},
    // An empty command word gives help; a command word after the door name
    // is passed over.
    {"EmptyCommandWordGivesHelp",
     help_site(),
     {"@U1 <U1> *"},
     {{"U1.OUT", crlf({"Info", "Trl", "", kBanner})}, {"U1.BAT", kMissing}}},
    {"BlankBeforeCommandWordGivesHelp",
     help_site(),
     {"@U1 <U1> * GOTO TECH"},
     {{"U1.OUT", crlf({"Info", "Trl", "", kBanner})}, {"U1.BAT", kMissing}}},
    {"CommandWordBeforeDoorNameGivesHelp",
     help_site(),
     {"@U1 *GOTO TECH <U1>"},
     {{"U1.OUT", crlf({"Info", "Trl", "", kBanner})}, {"U1.BAT", kMissing}}},
    {"StarRightAfterDoorNameGivesHelp",
     help_site(),
     {"@U1 <U1>*"},
     {{"U1.OUT", crlf({"Info", "Trl", "", kBanner})}, {"U1.BAT", kMissing}}},
    {"HelpFilesComeFromTheDoorDirectory",
     {{"VORLEN.CFG", crlf({"B", "doors\\", "TECH Tech", "QUELVAN"})},
      {"DOORS/", ""},
      {"VORLEN.REP", "Wrong place\r\n"},
      {"DOORS/VORLEN.REP", "Right place\r\n"}},
     {"@U1 <U1> *HELP"},
     {{"U1.OUT", crlf({"Right place", "", kBanner})},
      {"DOORS/VORLEN.TRL", ""},
      {"VORLEN.TRL", kMissing}}},
    {"DoorFileLivesInTheDoorDirectory",
     {{"VORLEN.CFG", crlf({"B", "DOORS/", "TECH Tech", "QUELVAN"})}, {"DOORS/", ""}},
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({opened("TECH", "1")})},
      {"DOORS/U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 1"} + kTechSection)},
      {"U1.BAT", kMissing}}},
};

// Shared by two tables, one for each kind of site, so both are held to the same check.
class HelpOnASite : public ::testing::TestWithParam<DoorRow> {};

TEST_P(HelpOnASite, GivesItsReplyAndFiles) {
    run_row(GetParam());
}

// The prefix HelpCommand keeps these tests apart from those of the second instantiation of the
// same suite, so the two tables may even use the same row names.
INSTANTIATE_TEST_SUITE_P(HelpCommand, HelpOnASite, ::testing::ValuesIn(kHelpRows),
                         row_name);

// The same words on the site of four databases, whose help files are in
// the door directory doors\.
const std::string kHelpText = crlf({"Help text", "", kBanner});

// Builds a row with a site of its own, so that no request depends on files left by another and a
// failing word shows up under its own test name. The site has no trailer, hence kHelpText holds
// only the help line, the empty line and the banner.
DoorRow help_word_row(const char* name, const std::string& request) {
    return {name,
            four_database_site({{"doors/VORLEN.REP", "Help text\r\n"}}),
            {request},
            {{"USER1.OUT", kHelpText}, {"doors/USER1.BAT", kMissing}}};
}

// These rows name each file with its directory, doors/, because here the help files and the door
// file lie below the directory that receives the reply.
const DoorRow kDoorDirectoryHelpRows[] = {
    {"NeitherFileGivesTheFixedTextAndCreatesTheTrailer",
     four_database_site(),
     {"@USER1 <USER1> *HELP"},
     {{"USER1.OUT", kNoInformation}, {"doors/VORLEN.TRL", ""}}},
    {"TrailerIsNotCopiedWithoutInformationFile",
     four_database_site({{"doors/VORLEN.TRL", "73 de the sysop\r\n"}}),
     {"@USER1 <USER1> *?"},
     {{"USER1.OUT", kNoInformation}, {"doors/VORLEN.TRL", "73 de the sysop\r\n"}}},
    // Line ends as a sysop's editor may leave them: LF, CR LF, none at the end.
    {"BothFilesAreCopiedWithCrLf",
     four_database_site({{"doors/VORLEN.REP",
                          "DOOR I     lists the databases\nDOOR GOTO  opens one\r\n\r\n"
                          "DOOR EXIT  closes it"},
                         {"doors/VORLEN.TRL", "73 de the sysop\n"}}),
     {"@USER1 <USER1> *HELP"},
     {{"USER1.OUT", crlf({"DOOR I     lists the databases", "DOOR GOTO  opens one", "",
                          "DOOR EXIT  closes it", "73 de the sysop", "", kBanner})}}},
    {"EmptyInformationFile",
     four_database_site(
         {{"doors/VORLEN.REP", ""}, {"doors/VORLEN.TRL", "73 de the sysop\r\n"}}),
     {"@USER1 <USER1> *H"},
     {{"USER1.OUT", crlf({"73 de the sysop", "", kBanner})}}},
    {"EmptyTrailerFile",
     four_database_site(
         {{"doors/VORLEN.REP", "Help text\r\n"}, {"doors/VORLEN.TRL", ""}}),
     {"@USER1 <USER1> *HELP"},
     {{"USER1.OUT", kHelpText}}},
    {"InformationFileWithoutTrailer",
     four_database_site({{"doors/vorlen.rep", "Help text\r\n"}}),
     {"@USER1 <USER1> *HELP"},
     {{"USER1.OUT", kHelpText}, {"doors/VORLEN.TRL", ""}}},
    // Every help word; a command word after the door name is passed over,
    // so that nothing is opened.
    help_word_row("QuestionMark", "@USER1 <USER1> *?"),
    help_word_row("LetterH", "@USER1 <USER1> *H"),
    help_word_row("WordHelp", "@USER1 <USER1> *HELP"),
    help_word_row("WordHelpInLowerCase", "@USER1 <USER1> *help"),
    help_word_row("WordHelpWithTopic", "@USER1 <USER1> *HELP TOPIC"),
    help_word_row("LetterHWithTopic", "@USER1 <USER1> *H TOPIC"),
    help_word_row("NoWord", "@USER1 <USER1> *"),
    help_word_row("BlankBeforeWord", "@USER1 <USER1> * HELP"),
    help_word_row("WordBeforeDoorName", "@USER1 *GOTO TECH <USER1>"),
};

INSTANTIATE_TEST_SUITE_P(HelpInTheDoorDirectory, HelpOnASite,
                         ::testing::ValuesIn(kDoorDirectoryHelpRows), row_name);

// The configured directory has blanks around it and mixes both kinds of slash, and the help file
// has a lower-case name. HELP proves that reading copes with this; EXIT then proves that the door
// file is written to the same directory.
TEST(HelpCommand, DoorDirectoryFoundWhateverItsLetterCase) {
    MemoryDoorSite site(
        {{"VORLEN.CFG", crlf({"B", "  site/doors\\  ", "TECH Tech", "QUELVAN"})},
         {"site/doors/", ""},
         {"site/doors/vorlen.rep", "Found\n"}});
    EXPECT_EQ(site.run("@U1 <U1> *HELP").status, 0);
    EXPECT_EQ(site.read("U1.OUT"), crlf({"Found", "", kBanner}));
    EXPECT_EQ(site.run("@U1 <U1> *EXIT").status, 0);
    // kNoDoor already holds its own line ends and is appended as it stands, while kTechSection is
    // a list of lines that has to go through crlf.
    EXPECT_EQ(site.read("site/doors/U1.BAT"), "@GOTO NONE\r\n" + kNoDoor);
}

// The reply name is what follows the first @ of the first word, less any further @: "X@A@BC" gives
// ABC.OUT. With no @ in that word, or nothing after it, the reply goes to LO.OUT; with no @ in the
// whole request, LO.OUT is deleted and no reply is written. A tab is dropped from the database
// word, so "te\tch" opens TECH, but kept in a command word, which is then not recognised. The
// search string starts in column 25: "TECH 1" takes 6 columns and 18 blanks follow. Upper-casing
// leaves the byte E9 alone.
const DoorRow kRequestLineRows[] = {
    {"ReplyNameAfterFirstAtOfFirstWord",
     standard_site(),
     {"X@A@BC <U1> *LIST"},
     {{"ABC.OUT", crlf(kWhat)}}},
    {"NoAtInFirstWordGivesLoOut",
     standard_site(),
     {"U1 @ABC <U1> *LIST"},
     {{"LO.OUT", crlf(kWhat)}, {"ABC.OUT", kMissing}}},
    {"EmptyReplyNameAfterAt",
     standard_site({{"LO.OUT", "old\r\n"}}),
     {"@ <U1> *EXIT"},
     {{"LO.OUT", crlf({kNoneOpen})}}},
    {"OldReplyIsReplaced",
     standard_site({{"U1.OUT", "a much longer old reply that must not survive\r\n"}}),
     {"@U1 <U1> *EXIT"},
     {{"U1.OUT", crlf({kNoneOpen})}}},
    {"DoorNameInSquareBrackets",
     standard_site(),
     {"@U1 [U1] *EXIT"},
     {{"U1.BAT", "@GOTO NONE\r\n" + kNoDoor}}},
    {"DoorNameFromAngleToSquareBracket",
     standard_site(),
     {"@U1 <U1] *EXIT"},
     {{"U1.BAT", "@GOTO NONE\r\n" + kNoDoor}}},
    {"DoorNameFromSquareToAngleBracket",
     standard_site(),
     {"@U1 [U1> *EXIT"},
     {{"U1.BAT", "@GOTO NONE\r\n" + kNoDoor}}},
    {"OpeningBracketInsideDoorNameIsDropped",
     standard_site(),
     {"@U1 <<U<1> *EXIT"},
     {{"U1.BAT", "@GOTO NONE\r\n" + kNoDoor}}},
    {"StarInsideCommandWordIsDropped",
     standard_site(),
     {"@U1 <U1> *GO*TO  te\tch  rain"},
     {{"U1.BAT",
       crlf(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "RAIN"} + kTechSection)}}},
    {"TabInsideCommandWordIsKept",
     standard_site(),
     {"@U1 <U1> *EX\tIT"},
     {{"U1.OUT", crlf(kWhat)}, {"U1.BAT", kMissing}}},
    {"TabAfterCommandWordIsKept",
     standard_site(),
     {"@U1 <U1> *EXIT\t x"},
     {{"U1.OUT", crlf(kWhat)}, {"U1.BAT", kMissing}}},
    {"BytesAbove127BelongToWords",
     standard_site(),
     {"@U1 <U1> *GOTO TECH caf\xe9 \x7f\x01z"},
     {{"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "CAF\xe9 \x7fZ"} +
                      kTechSection)}}},
    {"MissingAtDeletesLoOut",
     standard_site({{"LO.OUT", "old reply\r\n"}, {"U1.OUT", "other\r\n"}}),
     {"U1 <U1> *EXIT"},
     {{"LO.OUT", kMissing}, {"U1.OUT", "other\r\n"}, {"U1.BAT", kMissing}},
     {},
     2},
    {"ReplyNameWithPathIsRefusedBeforeAnyDeletion",
     standard_site({{"U1/X.OUT", "not to be deleted\r\n"}}),
     {"@U1/X <U1> *EXIT"},
     {{"U1/X.OUT", "not to be deleted\r\n"}, {"U1.BAT", kMissing}, {"LO.OUT", kMissing}},
     {"*** Vorlen *** Request refused: the reply name is not a plain file name"},
     2},
};

class RequestLine : public ::testing::TestWithParam<DoorRow> {};

TEST_P(RequestLine, NamesTheReplyAndDoorFiles) {
    run_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(DoorRequestLine, RequestLine,
                         ::testing::ValuesIn(kRequestLineRows), row_name);

TEST(DoorBanner, BannerBeginsWithTheFixedText) {
    MemoryDoorSite site;
    site.run("@U1 <U1> *?");
    const std::string reply = site.read("U1.OUT");
    // The first CR LF ends the last line of text and the second is the empty line before the
    // banner, so the match also fixes the spacing.
    const std::string prefix = "\r\n\r\nVorlen V2.13G, Real time server";
    EXPECT_NE(reply.find(prefix), std::string::npos) << reply;
}

TEST(DoorBanner, BannerNamesTheProgram) {
    // rfind with position 0 can match only at the very start, so the result is 0 exactly when the
    // banner begins with this text. The text is spelled out here because a comparison with the
    // constant itself would not notice a change to it.
    EXPECT_EQ(std::string(door::banner).rfind("Vorlen V2.13G, Real time server", 0), 0u);
}

}  // namespace
}  // namespace quelvan::test
