/*
 * Checks how an execution error's number becomes text for the log, for the console and for the
 * exit status. The message table feeds both the log record and the console line. The handler
 * appends the record to ERROR.LOG in the current directory, taking the file name from what the
 * file system last opened, so the order of file operations shows in the log. Reading goes the
 * other way: error_log_records cuts the log at its rules and folds each record into one line.
 */
#include "common/execution_error.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "common/posix_files.h"
#include "support/site_dir.h"
#include "support/site_runs.h"

namespace quelvan {
namespace {

TEST(ErrorMessages, TableHasItsEntriesAndItsGaps) {
    EXPECT_EQ(error_message(1), "NEXT without FOR");
    EXPECT_EQ(error_message(53), "File NOT found");
    EXPECT_EQ(error_message(62), "Input past end of file");
    EXPECT_EQ(error_message(88), "Database needs repair");
    int entries = 0;
    // The range runs past both ends of the table, so numbers outside it must give an empty message
    // too. The count catches an entry added or lost at a number that neither list names.
    for (int n = -5; n <= 100; ++n) {
        if (!error_message(n).empty())
            ++entries;
    }
    EXPECT_EQ(entries, 63);
    for (int gap :
         {0, 15, 21, 22, 23, 28, 31, 32, 34, 36, 39, 41, 49, 60, 65, 66, 77, 79, 89}) {
        EXPECT_EQ(error_message(gap), "") << gap;
    }
}

// ERROR.LOG's records as the host copies them to the sysop's log: one
// line each, whatever the piece of the file holds.
TEST(ErrorRecords, EachRecordIsOneLineEndedByItsRule) {
    const std::string rule(66, '-');
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> records;
    } cases[] = {
        {"nothing", "", {}},
        {"one as written",
         error_log_record("Quelvan", 62, "QUELVAN.CFG"),
         {"*** Quelvan *** Execution error # 62 / Input past end of file / "
          "Last file opened QUELVAN.CFG"}},
        {"two, the second without a message",
         error_log_record("Quelvan", 53, "A.DAT") + error_log_record("Vorlen", 15, ""),
         {"*** Quelvan *** Execution error # 53 / File NOT found / Last file opened "
          "A.DAT",
          "*** Vorlen *** Execution error # 15"}},
        {"cut before its rule",
         "*** Vorlen *** Execution error # 61\r\nDisk full\r\n",
         {"*** Vorlen *** Execution error # 61 / Disk full"}},
        {"bare line ends, spaces and blank lines",
         "  first  \n\n second\n" + rule + "\nthird\n",
         {"first / second", "third"}},
        {"rules with nothing between", rule + "\r\n" + rule + "\r\n---\r\n", {}},
        {"a line of hyphens and more is text", "-- note --\r\n-\r\n", {"-- note --"}},
    };
    // Lines are trimmed, blank ones dropped and the rest joined with a slash between spaces. A
    // line made only of hyphens is a rule at any length, even one hyphen. Text after the last rule
    // still forms a record, so a log cut short loses nothing. Two rules in a row give no empty
    // record.
    for (const auto& c : cases)
        EXPECT_EQ(error_log_records(c.text), c.records) << c.what;
}

TEST(ErrorRecord, NamesProgramNumberMessageAndLastFile) {
    EXPECT_EQ(error_log_record("Quelvan", 62, "QUELVAN.CFG"),
              "*** Quelvan *** Execution error # 62\r\n"
              "Input past end of file\r\n"
              "Last file opened QUELVAN.CFG\r\n"
              "------------------------------------------------------------------\r\n");
    // The two missing parts are treated differently: a number without a message leaves its line
    // blank, while an empty file name leaves out its line altogether.
    EXPECT_EQ(error_log_record("Vorlen", 15, ""),
              "*** Vorlen *** Execution error # 15\r\n"
              "\r\n"
              "------------------------------------------------------------------\r\n");
}

TEST(ErrorRecord, ConsoleLine) {
    EXPECT_EQ(console_error_line(62), "Execution Error # 62  Input past end of file");
    // The two spaces after the number stay even when no message follows.
    EXPECT_EQ(console_error_line(15), "Execution Error # 15  ");
}

TEST(ErrorHandler, AppendsOneRecordPerFailure) {
    test::TempDir dir;
    RecordingConsole console;
    {
        // ERROR.LOG is written by a relative name, so the test moves into the temporary directory
        // to keep the log there.
        test::ScopedCurrentDir here(dir.path());
        auto files = make_posix_file_system();
        try {
            files->read_bytes("MISSING.TXT");
        } catch (const ExecutionError& e) {
            // The return value is the exit status for the program.
            EXPECT_EQ(handle_execution_error("Quelvan", e, *files, console), 1);
        }
        // This error opens no file itself. The last file opened is by now ERROR.LOG, from logging
        // the first failure, and that is the name the second record carries.
        handle_execution_error("Vorlen", ExecutionError(5), *files, console);
    }
    EXPECT_EQ(dir.read("ERROR.LOG"), error_log_record("Quelvan", 53, "MISSING.TXT") +
                                         error_log_record("Vorlen", 5, "ERROR.LOG"));
    // The missing file is named on the console too; error 5 names no file.
    EXPECT_EQ(console.lines, (std::vector<std::string>{
                                 console_error_line(53),
                                 "*** Quelvan *** MISSING.TXT is missing; put it there, "
                                 "or correct the configuration file that names it",
                                 console_error_line(5)}));
    // The bell rings once per failure, not per line: the first failure printed two lines.
    EXPECT_EQ(console.bells, 2);
}

// Only 53 and 76 with a known file give a line; other numbers, or an empty name, give an empty
// string. For 76 the folder is everything up to and including the last separator, slash or
// backslash, so DOORS/N0CALL.BAT yields DOORS/.
TEST(ErrorHandler, TheMissingFileLineNamesTheFileOrItsFolder) {
    struct Case {
        int number;
        const char* last_opened;
        const char* line;
    };
    const Case cases[] = {
        {53, "text/KESOWX.REP",
         "*** Vorlen *** text/KESOWX.REP is missing; put it there, or correct the "
         "configuration file that names it"},
        {76, "DOORS/N0CALL.BAT",
         "*** Vorlen *** the folder DOORS/ of DOORS/N0CALL.BAT does not exist; create "
         "it, or "
         "correct the configuration file that names it"},
        {76, "C:\\BBS\\N0CALL.BAT",
         "*** Vorlen *** the folder C:\\BBS\\ of C:\\BBS\\N0CALL.BAT does not exist; "
         "create it, or correct the configuration file that names it"},
        {53, "", ""},
        {61, "DOORS/N0CALL.BAT", ""},
        {62, "VORLEN.CFG", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(missing_file_line("Vorlen", c.number, c.last_opened), c.line)
            << c.number << " " << c.last_opened;
}

// An execution error is one of the programs' own errors: a main that
// catches the base ends with the status of the execution-error handler.
TEST(ExecutionError, IsAnErrorOfThePrograms) {
    // Catching the base by reference keeps the whole object, so the number can still be reached
    // through the cast. The text of what() is the same fixed phrase and does not carry the number.
    try {
        throw ExecutionError(error::disk_full);
    } catch (const Error& failure) {
        EXPECT_EQ(failure.status(), exit_status::execution_error);
        EXPECT_STREQ(failure.what(), "execution error");
        const auto* execution = dynamic_cast<const ExecutionError*>(&failure);
        // A fatal check, since the next line dereferences the pointer.
        ASSERT_NE(execution, nullptr);
        EXPECT_EQ(execution->number(), error::disk_full);
    }
}

}  // namespace
}  // namespace quelvan
