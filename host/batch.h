// The door-file interpreter's first half: what a door file would do.
//
// A door file is a DOS batch file, but only a small part of the batch
// language ever appears in one: labels, GOTO, ECHO OFF, EXIT, one COPY
// with its console output redirected, and one program line. Nothing in
// that part depends on what a program did, so the whole run can be worked
// out before anything is started: a door file with any other line on its
// way is refused before a single program runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quelvan::host {

// Start a program: `name` as written in the door file, `tail` the text
// after the name with %1 to %9 substituted, exactly, blanks included.
struct ProgramStep {
    std::size_t line = 0;  // counted from 1, for messages
    std::string name;
    std::string tail;
};

// Copy file `source` to `target`, both in the working directory; the copy's
// console message goes to `redirect`, or to the console when it is empty.
struct CopyStep {
    std::size_t line = 0;
    std::string source;
    std::string target;
    std::string redirect;
};

using Step = std::variant<ProgramStep, CopyStep>;

// The batch arguments %1 to %9; a missing one stands for nothing.
constexpr std::size_t max_batch_args = 9;

// Replaces %1 to %9 in `text` by the arguments (args[0] is %1). Any other
// use of "%" throws HostError naming `line`.
std::string substitute(std::string_view text, const std::vector<std::string>& args,
                       std::size_t line);

// The steps of a run of the door file `lines` with `args`, in order.
// Throws HostError, naming the line, for a line outside the door-file
// subset, a GOTO to a missing label, or a GOTO that loops.
std::vector<Step> plan_door(const std::vector<std::string>& lines,
                            const std::vector<std::string>& args);

}  // namespace quelvan::host
