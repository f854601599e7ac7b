// HELP and INFO: the database's help file copied into the reply, the
// notice when it is missing, and the information text's layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/request_site.h"

namespace quelvan::test::requests {
namespace {

// No help file is written here, so the reply is the notice, an empty line, the banner and the
// tail. The tail text follows the database name: "tail" comes out as "TECH tail". The run still
// ends with status 0.
TEST(HelpAndInfoTexts, MissingHelpFileGivesNoticeAndBanner) {
    Site s(Config().with_tail("tail"));
    InProcessRun r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        s.reply(),
        crlf({"The information file has not been provided by the sysop at this time", "",
              kBanner, "TECH tail"}));
}

// Cuts the text at each CR LF and drops the pair. A final CR LF adds no extra line, so "a\r\n\r\n"
// gives "a" and "", and empty text gives no lines.
std::vector<std::string> split_crlf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // The mark makes a missing last line end fail the comparison: "TECH tail" would become
            // "TECH tail<no line end>".
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// INFO, I with or without a word, in any case: the fifteen lines of the
// information text, the banner among them, then the tail.
class InfoText : public ::testing::TestWithParam<const char*> {};

TEST_P(InfoText, HasItsLayout) {
    Site s(Config().with_tail("tail"));
    // An old reply is in place before the run; if its text survived, the checks of line count and
    // contents below would fail.
    s.write("USER1.OUT", "old");
    InProcessRun r = s.run(std::string("!TECH @USER1 <USER1> *") + GetParam());
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = split_crlf(s.reply());
    // This has to be an ASSERT, because the checks below index as far as lines[14].
    ASSERT_EQ(lines.size(), 15u) << s.reply();
    EXPECT_EQ(lines[0],
              "Your sysop  has provided this Real Time TECH data server for your");
    EXPECT_EQ(lines[1], "enjoyment and use, please direct any suggestions to him or her");
    EXPECT_EQ(lines[2], "Or contact:");
    // The wording of this line is left open; it just must not be empty.
    EXPECT_FALSE(lines[3].empty());
    EXPECT_FALSE(lines[4].empty());
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], kBanner);
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "");
    EXPECT_FALSE(lines[9].empty());
    EXPECT_FALSE(lines[10].empty());
    EXPECT_FALSE(lines[11].empty());
    EXPECT_EQ(lines[12], "Enter DOOR HELP at this time for instructions");
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], "TECH tail");
}

INSTANTIATE_TEST_SUITE_P(Words, InfoText,
                         ::testing::Values("INFO", "I", "I X", "I MORE", "i"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             if (name == "i")
                                 return std::string("LowerCaseI");
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "I X" becomes "I_X".
                             for (char& c : name)
                                 c = c == ' ' ? '_' : c;
                             return name;
                         });

// Each case gives its name, configuration, files before the run, request line and files expected
// after it. The first case also shows that the text directory and file name are found in lower
// case, and that the file outside that directory is ignored.
const RequestCase kHelpAndInfoTextsCases[] = {
    {"HelpCopiesTheHelpFileThenEmptyLineThenTail",
     Config().with_text_dir("TXT/").with_tail("tail"),
     {{"txt/kesotech.rep", "Line one\r\n  line two  \r\n\r\nline four"},
      {"KESOTECH.REP", crlf({"wrong directory"})}},
     "!TECH @USER1 <USER1> *HELP",
     {{"USER1.OUT",
       crlf({"Line one", "  line two  ", "", "line four", "", "TECH tail"})}}},
    {"HelpFileWithUnixLineEndsIsWrittenWithCrLf",
     {},
     {{"KESOTECH.REP", "a\nb\n\nc\n"}},
     "!TECH @USER1 <USER1> *?",
     {{"USER1.OUT", crlf({"a", "b", "", "c", ""})}}},
    {"HelpFileOfMixedLineEndsIsWrittenWithCrLf",
     Config().with_tail("Enjoy the data"),
     {{"KESOTECH.REP", "First line\r\nSecond line\nThird line"}},
     "!TECH @USER1 <USER1> *HELP",
     {{"USER1.OUT",
       crlf({"First line", "Second line", "Third line", "", "TECH Enjoy the data"})}}},
    {"EmptyHelpFileGivesOnlyTheEmptyLine",
     {},
     {{"KESOTECH.REP", ""}},
     "!TECH @USER1 <USER1> *H",
     {{"USER1.OUT", crlf({""})}}},
    {"HelpFileIsNamedByTheWholeDatabaseName",
     {},
     {{"KESOTECH.REP", crlf({"short"})}, {"KESOTECHNICAL.REP", crlf({"long"})}},
     "!TECHNICAL @USER1 <USER1> *HELP",
     {{"USER1.OUT", crlf({"long", ""})}}},
};

// Shares its name with the plain test above without a clash, since the instantiation prefix makes
// this suite "Cases/HelpAndInfoTexts".
class HelpAndInfoTexts : public ::testing::TestWithParam<RequestCase> {};

TEST_P(HelpAndInfoTexts, GivesItsReplyAndFiles) {
    check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpAndInfoTexts,
                         ::testing::ValuesIn(kHelpAndInfoTextsCases), case_name);

}  // namespace
}  // namespace quelvan::test::requests
