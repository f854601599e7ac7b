/*
 * Turns error numbers into the lines the sysop sees and the records the error log keeps, and reads
 * such a log back into records. handle_execution_error joins the parts: it takes the number from
 * the failure, prints the console lines, rings the bell, appends a record to the log and returns
 * the exit status. error_number_for_errno works at the other end, mapping the system's errno
 * values to the same numbers.
 */
#include "common/execution_error.h"

#include <cerrno>
#include <exception>

#include "common/console.h"
#include "common/files.h"
#include "common/lines.h"
#include "common/text.h"

namespace quelvan {

namespace {

struct Message {
    int number;
    const char* text;
};

// The numbers have gaps (14 is followed by 16), so an entry's position is not its number and
// look-ups must compare the number field.
constexpr Message kMessages[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram NOT defined"},
    {37, "Argument-count mismatch"},
    {38, "Array NOT defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File NOT found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {80, "Feature removed"},
    {81, "Invalid name"},
    {82, "Table not found"},
    {83, "Index not found"},
    {84, "Invalid column"},
    {85, "No current record"},
    {86, "Duplicate value for unique index"},
    {87, "Invalid operation on null index"},
    {88, "Database needs repair"},
};

// The error number as the record shows it: a blank and the digits, or "-"
// and the digits.
std::string signed_number(int number) {
    return number < 0 ? std::to_string(number) : " " + std::to_string(number);
}

}  // namespace

// An unknown number gives an empty view, so the callers print the number with no text after it.
// The view points at a string literal and stays valid after the call.
std::string_view error_message(int number) {
    for (const auto& message : kMessages) {
        if (message.number == number)
            return message.text;
    }
    return {};
}

// Several causes share one number: a full disk, a used-up quota and a file grown too big all
// become disk_full. Whatever is not listed falls to path_file_access_error, so the caller gets a
// number for every value.
int error_number_for_errno(int errno_value) {
    switch (errno_value) {
        case ENOENT:
            return error::file_not_found;
        case ENOTDIR:
            return error::path_not_found;
        case EACCES:
        case EPERM:
        case EROFS:
            return error::permission_denied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return error::disk_full;
        case EIO:
            return error::device_io_error;
        case ENOMEM:
            return error::out_of_memory;
        case ENAMETOOLONG:
        case EINVAL:
            return error::bad_file_name;
        case EMFILE:
        case ENFILE:
            return error::too_many_files;
        case EEXIST:
            // 58 is "File already exists" in kMessages.
            return 58;
        default:
            return error::path_file_access_error;
    }
}

// For 53 this gives "Execution Error # 53  File NOT found"; the blank after "#" comes from
// signed_number, which puts "-" there for a negative number.
std::string console_error_line(int number) {
    return "Execution Error #" + signed_number(number) + "  " +
           std::string(error_message(number));
}

std::string error_log_record(std::string_view program, int number,
                             std::string_view last_file_opened) {
    std::string record = "*** " + std::string(program) + " *** Execution error #" +
                         signed_number(number) + "\r\n";
    record += std::string(error_message(number)) + "\r\n";
    if (!last_file_opened.empty()) {
        record += "Last file opened " + std::string(last_file_opened) + "\r\n";
    }
    // This row of dashes ends the record, and error_log_records splits the log at it, so the two
    // must change together.
    record += std::string(66, '-') + "\r\n";
    return record;
}

// Each record comes back as one string, its non-blank lines joined by " / ", as in "*** P ***
// Execution error # 53 / File NOT found".
std::vector<std::string> error_log_records(std::string_view text) {
    std::vector<std::string> records;
    std::string record;
    auto flush = [&] {
        // An empty record is not kept, so a rule at the top or two rules in a row add nothing.
        if (!record.empty())
            records.push_back(record);
        record.clear();
    };
    for (const std::string& line : split_lines(text)) {
        std::string_view part = trim(line);
        // A line of nothing but dashes separates records whatever its length, so 66 is not
        // required here.
        if (!part.empty() && part.find_first_not_of('-') == std::string_view::npos) {
            flush();
            continue;
        }
        if (!part.empty())
            record += (record.empty() ? "" : " / ") + std::string(part);
    }
    // Text after the last rule, such as a record whose closing dashes were never written, still
    // counts as a record.
    flush();
    return records;
}

std::string missing_file_line(std::string_view program, int number,
                              std::string_view last_file_opened) {
    // An empty result tells the caller to print nothing: either no file is known, or the error is
    // not about a missing file or folder.
    if (last_file_opened.empty() ||
        (number != error::file_not_found && number != error::path_not_found))
        return "";
    std::string path(last_file_opened);
    std::string line = "*** " + std::string(program) + " *** ";
    if (number == error::file_not_found)
        return line + path +
               " is missing; put it there, or correct the configuration file "
               "that names it";
    // The path may be written with either separator, so both are searched for. The last one is
    // kept: "D:\X\Y.DAT" gives the folder "D:\X\".
    std::size_t slash = path.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return line + "the folder " + folder + " of " + path +
           " does not exist; create it, or correct the configuration file that names it";
}

int handle_execution_error(std::string_view program, const ExecutionError& failure,
                           FileSystem& files, Console& console) {
    int number = failure.number();
    console.line(console_error_line(number));
    // The sysop reads the console first: say which file or folder is missing.
    std::string missing = missing_file_line(program, number, files.last_opened());
    if (!missing.empty())
        console.line(missing);
    console.bell();
    // The record is built before the log is opened, so whatever that opening does to last_opened()
    // cannot change the file it names.
    std::string record = error_log_record(program, number, files.last_opened());
    try {
        auto log = files.open_output(kErrorLogFile, WriteMode::Append);
        log->write(record);
        // Closing inside the try means that an exception from close also leads to the console line
        // below instead of leaving the handler.
        log->close();
    } catch (const std::exception&) {
        // The run ends anyway; the sysop still has the console line.
        console.line("*** " + std::string(program) + " *** " + kErrorLogFile +
                     " could not be written");
    }
    // The status is the same whether or not the log could be written.
    return exit_status::execution_error;
}

}  // namespace quelvan
