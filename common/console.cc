#include "common/console.h"

#include <unistd.h>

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

void StandardConsole::out(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::size_t StandardConsole::read_input(char* buffer, std::size_t size) {
    return std::fread(buffer, 1, size, stdin);
}

bool StandardConsole::input_is_terminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool StandardConsole::console_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

}  // namespace quelvan
