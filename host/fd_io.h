// bbshost's writes to its descriptors and to the sysop's log.
#pragma once

#include <string_view>

#include "common/fd_write.h"

namespace quelvan::host {

// A line of bbshost's own on the sysop's log (standard error).
void log_line(std::string_view text);

}  // namespace quelvan::host
