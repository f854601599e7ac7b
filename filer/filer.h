// One run of dbfile: parse the command line, open the database, add,
// import or check, and end with an exit status.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quelvan {
class FileSystem;
}

namespace quelvan::filer {

// The outside world of one run. The site directory is the current one.
struct Env {
    FileSystem& files;
    std::istream& in;                // the text of add
    std::ostream& out;               // numbers given, check results
    std::ostream& err;               // refusals, failures, progress
    bool input_is_terminal = false;  // add then says how to end the text
    bool err_is_terminal = false;    // import then shows a progress line
};

namespace exit_code {
constexpr int ok = 0;
constexpr int refused = 1;  // bad input, faults found, or a file failure
constexpr int usage = 2;
}  // namespace exit_code

// Runs the command given by `args` (the arguments after the program name).
// Nothing is changed when the input is refused.
int run_filer(const std::vector<std::string>& args, Env& env);

}  // namespace quelvan::filer
