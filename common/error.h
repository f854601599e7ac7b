// The base of every error that this system's programs throw of their own:
// the file layer's ExecutionError, bbshost's HostError and UserGone. Each
// is caught where it is handled (ExecutionError by the execution-error
// handler or the command that knows what to tell the sysop); one that
// gets as far as a program's main is caught there as an Error, ending the
// run with its status, and anything else as a std::exception, last.
#pragma once

#include <stdexcept>
#include <string>

namespace quelvan {

class Error : public std::runtime_error {
  public:
    // `message` is what() gives; `status` the exit status of a run that
    // this error ends.
    Error(const std::string& message, int status)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

  private:
    int status_;
};

}  // namespace quelvan
