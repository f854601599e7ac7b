// Failures of bbshost itself, as opposed to those of the programs it runs.
#pragma once

#include <stdexcept>
#include <string>

#include "common/exit_status.h"

namespace quelvan::host {

// Thrown for everything bbshost refuses or cannot do; main prints the
// message on standard error and ends with `status`.
class HostError : public std::runtime_error {
  public:
    explicit HostError(const std::string& message, int status = exit_status::host_failure)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

  private:
    int status_;
};

}  // namespace quelvan::host
