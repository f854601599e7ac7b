// Failures of bbshost itself, as opposed to those of the programs it runs.
#pragma once

#include <stdexcept>
#include <string>

namespace quelvan::host {

// Exit statuses of bbshost's own ends. A program that bbshost ran hands
// back its own status instead. The numbers follow the habit of timeout(1)
// and env(1), so that a script can tell them from a program's statuses.
namespace host_exit {
constexpr int ok = 0;
constexpr int timed_out = 124;     // a program ran past its time limit
constexpr int failure = 125;       // bad usage, a door file bbshost will not run, ...
constexpr int cannot_start = 126;  // the program was found but could not be started
constexpr int not_found = 127;     // no such program
}  // namespace host_exit

// Thrown for everything bbshost refuses or cannot do; main prints the
// message on standard error and ends with `status`.
class HostError : public std::runtime_error {
  public:
    explicit HostError(const std::string& message, int status = host_exit::failure)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

  private:
    int status_;
};

}  // namespace quelvan::host
