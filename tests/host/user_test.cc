// Callsigns, where a command line goes, and what is built from them.
#include "host/user.h"

#include <gtest/gtest.h>

#include "formats/door_file.h"
#include "formats/vorlen_config.h"
#include "host/host_error.h"

namespace quelvan::host {
namespace {

// The blanks around the callsign and a hyphen with one or two digits are dropped, then the letters
// are upper-cased: "  g4abc-0  " gives "G4ABC".
TEST(Callsign, SsidRemovedAndUpperCased) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"N0CALL", "N0CALL"},
        {"n0call-7", "N0CALL"},
        {"N0CALL-15", "N0CALL"},
        {"  g4abc-0  ", "G4ABC"},
        {"W1AW", "W1AW"}};
    for (const auto& [given, wanted] : cases)
        EXPECT_EQ(callsign(given), wanted) << given;
}

TEST(Callsign, RefusesAnythingButLettersAndDigits) {
    // The string with the zero byte is given its length, 7; built from the bare literal it would
    // end at "N0" and be accepted. "CALL" is a literal of its own because the escape \x96 would
    // otherwise take the C and A as further hex digits.
    for (const std::string& bad :
         std::vector<std::string>{"", "   ", "-7", "N0CALL-", "N0/CALL", "../N0CALL",
                                  "N0CALL-123", "N0-CALL-7", "N0 CALL", "N0CALL.BAT", "*",
                                  "N0CALL-X", std::string("N0\0CALL", 7),
                                  "N\xc3\x96"
                                  "CALL"}) {
        EXPECT_THROW(callsign(bad), HostError) << bad;
    }
    // The limit is inclusive: max_callsign_length characters pass and one more throws.
    EXPECT_EQ(callsign(std::string(max_callsign_length, 'A')),
              std::string(max_callsign_length, 'A'));
    EXPECT_THROW(callsign(std::string(max_callsign_length + 1, 'A')), HostError);
}

TEST(RouteLine, LeaveWordsInAnyCase) {
    // The first word alone decides, so "BYE now" leaves as well.
    for (const char* line : {"BYE", "b", "Quit", "  bye  ", "BYE now"}) {
        EXPECT_EQ(route_line(line).kind, RouteKind::Leave) << line;
    }
    for (const char* line : {"", "    "})
        EXPECT_EQ(route_line(line).kind, RouteKind::Nothing);
}

TEST(RouteLine, DoorWordsGoToTheDoorManagerAsTyped) {
    // Blanks around the line and after DOOR go, but the two between "goto" and "tech" stay; the
    // remainder is passed on as one string, not split into words.
    Route route = route_line("  door  goto  tech antenna  ");
    EXPECT_EQ(route.kind, RouteKind::DoorManager);
    EXPECT_EQ(route.door_words, "goto  tech antenna");
    EXPECT_EQ(route_line("DOOR").door_words, "");
    // Only DOOR as a word of its own.
    EXPECT_EQ(route_line("DOORS").kind, RouteKind::DoorFile);
}

TEST(RouteLine, OtherCommandsGoThroughTheDoorFile) {
    // Here the line is split at runs of blanks, and the words keep their case.
    Route route = route_line(" what  antenna tuner ");
    EXPECT_EQ(route.kind, RouteKind::DoorFile);
    EXPECT_EQ(route.words, (std::vector<std::string>{"what", "antenna", "tuner"}));
}

TEST(Requests, DoorManagerRequestLine) {
    EXPECT_EQ(door_manager_request("N0CALL", "GOTO TECH"), "@N0CALL <N0CALL> *GOTO TECH");
    // This is what DOOR alone leads to: empty door words leave a bare star.
    EXPECT_EQ(door_manager_request("N0CALL", ""), "@N0CALL <N0CALL> *");
}

TEST(Requests, DoorFileArguments) {
    EXPECT_EQ(door_file_arguments("N0CALL", {"READ", "1", "2"}),
              (std::vector<std::string>{"N0CALL", "<N0CALL>", "*READ", "1", "2"}));
    // %4 to %9 hold six argument words; a seventh has no place.
    EXPECT_EQ(
        door_file_arguments("K1X", {"W", "1", "2", "3", "4", "5", "6", "7"}),
        (std::vector<std::string>{"K1X", "<K1X>", "*W", "1", "2", "3", "4", "5", "6"}));
}

TEST(DoorDirectory, SecondNonEmptyLineOfVorlenCfg) {
    // Empty lines don't count, so N0BBS is first and the directory second. It comes back trimmed,
    // upper-cased and with forward slashes.
    EXPECT_EQ(
        formats::host_door_directory({"", "N0BBS", "", "  c:\\bbs\\Doors\\  ", "TECH"}),
        std::optional<std::string>("C:/BBS/DOORS/"));
    // A line of blanks is not empty: it names the current directory.
    EXPECT_EQ(formats::host_door_directory({"N0BBS", "   ", "TECH"}),
              std::optional<std::string>(""));
    // No second line gives nullopt, which callers must keep apart from the empty string above.
    EXPECT_EQ(formats::host_door_directory({"N0BBS", "", ""}), std::nullopt);
    EXPECT_EQ(formats::host_door_directory({}), std::nullopt);
}

TEST(OpenDatabase, FromTheGotoLine) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"@GOTO TECH", "TECH 1", ":TECH"}, "TECH"},
        {{"@GOTO NONE", ":NONE"}, "NONE"},
        {{"@goto wx"}, "WX"},
        {{"@GOTO "}, "NONE"},
        {{"TECH 1"}, "NONE"},
        {{}, "NONE"}};
    // The message tests for an empty list first, since lines[0] would be out of bounds in the last
    // case.
    for (const auto& [lines, wanted] : cases) {
        EXPECT_EQ(formats::goto_target(lines), wanted) << (lines.empty() ? "" : lines[0]);
    }
}

}  // namespace
}  // namespace quelvan::host
