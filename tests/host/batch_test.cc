// The door-file interpreter's plan: which lines run, in which order, and
// what a program line and a COPY line become.
#include "host/batch.h"

#include <gtest/gtest.h>

#include "host/host_error.h"

namespace quelvan::host {
namespace {

// These fill %1 to %4 in order; %5 to %9 stay without an argument.
const std::vector<std::string> user_args = {"N0CALL", "<N0CALL>", "*WHAT", "ANTENNA"};

// The two lines between the GOTO and its label are records, not commands. Only the jump keeps them
// from being read as program lines.
std::vector<std::string> open_form() {
    return {"@GOTO TECH", "TECH 3    .003   N0ABC,    ANTENNA",        "WX   1", ":TECH",
            "@ECHO OFF",  "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"};
}

// The same jump over a record, but the label is followed by a COPY whose target is built from %1
// and whose output goes to a second file.
std::vector<std::string> no_door_form() {
    return {"@GOTO NONE", "TECH 3", ":NONE", "@COPY VORLEN.TXT %1.OUT > Text.txt",
            "@EXIT"};
}

TEST(DoorPlan, OpenFormJumpsOverTheRecordsAndStartsTheProgram) {
    auto steps = plan_door(open_form(), user_args);
    // The GOTO, the label, ECHO OFF and EXIT steer the plan without adding a step, which leaves
    // the program line alone.
    ASSERT_EQ(steps.size(), 1u);
    const auto& program = std::get<ProgramStep>(steps[0]);
    EXPECT_EQ(program.name, "QUELVAN");
    // Lines count from 1 over the whole file, including those jumped over.
    EXPECT_EQ(program.line, 6u);
    // The text after the name, substituted, missing arguments as nothing.
    EXPECT_EQ(program.tail, " !TECH @N0CALL <N0CALL> *WHAT ANTENNA     ");
}

TEST(DoorPlan, NoDoorFormCopiesTheNoDoorText) {
    auto steps = plan_door(no_door_form(), user_args);
    ASSERT_EQ(steps.size(), 1u);
    const auto& copy = std::get<CopyStep>(steps[0]);
    EXPECT_EQ(copy.source, "VORLEN.TXT");
    EXPECT_EQ(copy.target, "N0CALL.OUT");
    EXPECT_EQ(copy.redirect, "Text.txt");
}

TEST(DoorPlan, ProgramTailKeepsBlanksAndTabsExactly) {
    // %9 has no argument and vanishes, but the one blank before it and the two after it remain,
    // hence three at the end. The blank inside "Y Z" is passed on without quotes.
    auto steps = plan_door({"@ECHO OFF", "PROG  a\t%2  %1 %9  "}, {"X", "Y Z"});
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(std::get<ProgramStep>(steps[0]).tail, "  a\tY Z  X   ");
    // A program line of a name alone has no tail at all.
    EXPECT_EQ(std::get<ProgramStep>(plan_door({"PROG"}, {})[0]).tail, "");
}

TEST(DoorPlan, CommandsAndLabelsIgnoreCaseAndLeadingBlanks) {
    auto steps = plan_door({"  @goto Tech", "junk that never runs", "  :TECH  ",
                            "@echo off", "prog %1", "  exit  "},
                           {"A"});
    ASSERT_EQ(steps.size(), 1u);
    // Case is ignored for commands and labels only in matching; the program name comes out as it
    // was typed.
    EXPECT_EQ(std::get<ProgramStep>(steps[0]).name, "prog");
}

// Blanks after a label do not count when the GOTO looks for it, whereas those after !WX in the
// program line must survive.
TEST(DoorPlan, TwoLetterDatabaseLabelKeepsItsBlanks) {
    // A database named WX gives the label ":WX  " and the GOTO line "@GOTO WX".
    auto steps = plan_door(
        {"@GOTO WX", ":WX  ", "@ECHO OFF", "QUELVAN !WX   @%1", "EXIT"}, {"N0CALL"});
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(std::get<ProgramStep>(steps[0]).tail, " !WX   @N0CALL");
}

TEST(DoorPlan, GotoTakesTheFirstLabelOfThatNameAndRunsOnFromThere) {
    // The jump lands on the first ":B", past FIRST. The second ":B" is merely passed over, so
    // THIRD runs after SECOND.
    auto steps = plan_door({"@GOTO B", ":A", "FIRST", ":B", "SECOND", ":B", "THIRD"}, {});
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(std::get<ProgramStep>(steps[0]).name, "SECOND");
    EXPECT_EQ(std::get<ProgramStep>(steps[1]).name, "THIRD");
}

TEST(DoorPlan, RunEndsAtEndOfFileOrExit) {
    EXPECT_TRUE(plan_door({"@GOTO NONE", ":NONE"}, {}).empty());
    EXPECT_TRUE(plan_door({}, {}).empty());
    EXPECT_TRUE(plan_door({"EXIT", "NEVER"}, {}).empty());
    // An empty line and a lone "@" add no step; only A and B do.
    EXPECT_EQ(plan_door({"A", "", "@", "B"}, {}).size(), 2u);
}

TEST(DoorPlan, SubstitutesOnlyOnePassOverTheLine) {
    // An argument holding "%2" stays as it is: arguments are never read again.
    EXPECT_EQ(substitute("%1.OUT", {"%2", "X"}, 1), "%2.OUT");
    // %3 has no argument here and becomes nothing.
    EXPECT_EQ(substitute("%1%2%3", {"a", "b"}, 1), "ab");
}

// A door file that plan_door must turn down. The message is matched as a part, so a case names
// just the words that matter to it.
struct Refused {
    std::vector<std::string> lines;
    std::string message;  // part of the refusal
};

class DoorPlanRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(DoorPlanRefuses, LinesOutsideTheDoorFileSubset) {
    const auto& c = GetParam();
    try {
        plan_door(c.lines, {"N0CALL"});
        // back() needs at least one line, so a case with an empty list must not be added.
        ADD_FAILURE() << "accepted: " << c.lines.back();
    } catch (const HostError& refused) {
        EXPECT_NE(std::string(refused.what()).find(c.message), std::string::npos)
            << refused.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorPlanRefuses,
    ::testing::Values(
        Refused{{"@ECHO OFF", "DEL *.*"}, "line 2: the batch command DEL"},
        Refused{{"REM note"}, "line 1: the batch command REM"},
        Refused{{"SET X=1"}, "SET is not supported"},
        Refused{{"IF EXIST X.OUT GOTO A"}, "IF is not supported"},
        Refused{{"ECHO ON"}, "only ECHO OFF"}, Refused{{"@ECHO Hello"}, "only ECHO OFF"},
        Refused{{"EXIT 3"}, "EXIT takes nothing"},
        Refused{{"@GOTO"}, "GOTO needs a label"},
        Refused{{"@GOTO TECH", ":NONE"}, "line 1: label \"TECH\" not found"},
        Refused{{":A", "@GOTO A"}, "loop"},
        Refused{{"QUELVAN !TECH @%1 > LOG"}, "redirection"},
        Refused{{"QUELVAN < IN"}, "redirection"}, Refused{{"QUELVAN | MORE"}, "pipes"},
        Refused{{"%1 @X"}, "program name cannot come from a batch argument"},
        Refused{{"PROG %0"}, "only %1 to %9"}, Refused{{"PROG 100%"}, "only %1 to %9"},
        Refused{{"PROG %%"}, "only %1 to %9"},
        Refused{{"@COPY VORLEN.TXT %1.OUT >> Text.txt"}, "one new file"},
        Refused{{"@COPY VORLEN.TXT %1.OUT > A B"}, "one file name"},
        Refused{{"@COPY VORLEN.TXT %1.OUT >"}, "one file name"},
        Refused{{"@COPY VORLEN.TXT > Text.txt"}, "exactly a source and a target"},
        Refused{{"@COPY /B VORLEN.TXT %1.OUT"}, "exactly a source and a target"},
        Refused{{"@COPY A+B %1.OUT"}, "does not join files"},
        Refused{{"@COPY ..\\SECRET %1.OUT"}, "working directory only"},
        Refused{{"@COPY /etc/passwd %1.OUT"}, "working directory only"},
        Refused{{"@COPY VORLEN.TXT ../%1.OUT"}, "working directory only"},
        Refused{{"@COPY VORLEN.TXT %1.OUT < IN"}, "no input redirection"}));

// The names are judged after substitution: %1.OUT is harmless as written, but with "../N0CALL" it
// becomes "../N0CALL.OUT".
TEST(DoorPlanRefusesArguments, CopyNamesBuiltFromArgumentsMustBePlain) {
    // The reply name comes from the caller; a path in it never becomes a file name.
    EXPECT_THROW(plan_door(no_door_form(), {"../N0CALL"}), HostError);
    EXPECT_THROW(plan_door(no_door_form(), {"A B"}), HostError);
}

// Nine is the limit because the parameters end at %9. The count is checked even when no line uses
// an argument, as with EXIT alone.
TEST(DoorPlanRefusesArguments, AtMostNineArguments) {
    EXPECT_THROW(plan_door({"EXIT"}, std::vector<std::string>(10, "A")), HostError);
    EXPECT_NO_THROW(plan_door({"EXIT"}, std::vector<std::string>(9, "A")));
}

}  // namespace
}  // namespace quelvan::host
