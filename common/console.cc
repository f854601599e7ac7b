#include "common/console.h"

#include <unistd.h>

#include <cstdio>

namespace quelvan {

void StderrConsole::bell() {
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

void StderrConsole::line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace quelvan
