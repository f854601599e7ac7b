/*
 * Passes console writes to standard error and answers to standard output through stdio, but reads
 * standard input beneath stdio, keeping only input_ended_ between calls.
 */
#include "common/console.h"

#include <unistd.h>

#include <cerrno>

#include <cstdio>

namespace quelvan {

void StandardConsole::bell() {
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

void StandardConsole::line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void StandardConsole::text(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// Not flushed, so this text can appear after console lines written later.
void StandardConsole::out(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// `size` must be above 0: a zero-byte read returns 0, which would be kept as the end.
std::size_t StandardConsole::read_input(char* buffer, std::size_t size) {
    while (!input_ended_) {
        ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got > 0)
            return static_cast<std::size_t>(got);
        // A signal that arrives before any byte must not end the input.
        if (got < 0 && errno == EINTR)
            continue;
        input_ended_ = true;  // the end, or a failure that ends it
    }
    return 0;
}

bool StandardConsole::input_is_terminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool StandardConsole::console_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

}  // namespace quelvan
