// Failures of bbshost itself, as opposed to those of the programs it runs.
#pragma once

#include <string>

#include "common/error.h"
#include "common/exit_status.h"

namespace quelvan::host {

// Thrown for everything bbshost refuses or cannot do; run_bbshost writes
// the message on the sysop's log and ends with `status`.
class HostError : public Error {
  public:
    explicit HostError(const std::string& message, int status = exit_status::host_failure)
        : Error(message, status) {}
};

}  // namespace quelvan::host
