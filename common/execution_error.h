// The program's own error numbers, carried by one exception type, and the
// handler that logs a failure to ERROR.LOG and ends the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/exit_status.h"

namespace quelvan {

class Console;
class FileSystem;

namespace error {
constexpr int illegal_function_call = 5;
constexpr int out_of_memory = 7;
constexpr int bad_file_name_or_number = 52;
constexpr int file_not_found = 53;
constexpr int device_io_error = 57;
constexpr int disk_full = 61;
constexpr int input_past_end = 62;
constexpr int bad_file_name = 64;
constexpr int too_many_files = 67;
constexpr int permission_denied = 70;
constexpr int path_file_access_error = 75;
constexpr int path_not_found = 76;
}  // namespace error

// A failure of the file layer or the like, by its error number; what()
// is only "execution error": error_message(number()) is the text.
class ExecutionError : public Error {
  public:
    explicit ExecutionError(int number)
        : Error("execution error", exit_status::execution_error), number_(number) {}
    int number() const { return number_; }

  private:
    int number_;
};

// The message text of an error number; empty for a number without one.
std::string_view error_message(int number);

// The error number that a system error (errno) stands for.
int error_number_for_errno(int errno_value);

// The console line: "Execution Error # 62  Input past end of file".
std::string console_error_line(int number);

// The error log, in the current directory (the site directory). Its name
// is kept here rather than with the site's other files in formats/, since
// the handler below writes it and common/ cannot use formats/.
inline constexpr const char* kErrorLogFile = "ERROR.LOG";

// The ERROR.LOG record, each line ending CR LF. `program` is "Quelvan" or
// "Vorlen".
std::string error_log_record(std::string_view program, int number,
                             std::string_view last_file_opened);

// The records in a piece of ERROR.LOG, each as one line: its lines
// trimmed, the empty ones left out, the others joined by " / ". A line of
// hyphens alone ends a record (the rule error_log_record closes it with);
// what follows the last rule is a record too, so a piece cut anywhere, or
// written by hand, loses nothing. A record of no text is left out.
std::vector<std::string> error_log_records(std::string_view text);

// The console line after the execution-error line when the error is a
// missing file (53) or folder (76): it names the path and says what to do.
// "" for any other error or when no file was opened.
std::string missing_file_line(std::string_view program, int number,
                              std::string_view last_file_opened);

// The handler: prints the console line (and the missing-file line), sounds
// the bell, appends the record to ERROR.LOG in the current directory with
// one write. A failure to write the log is reported on the console and
// otherwise ignored. Returns the exit status for the run (1).
int handle_execution_error(std::string_view program, const ExecutionError& failure,
                           FileSystem& files, Console& console);

}  // namespace quelvan
