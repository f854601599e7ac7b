#include "host/fd_io.h"

#include <string>

namespace quelvan::host {

void log_line(std::string_view text) {
    std::string line = "bbshost: ";
    line.append(text);
    line += '\n';
    write_all(2, line);
}

}  // namespace quelvan::host
