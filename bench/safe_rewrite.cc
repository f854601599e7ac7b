// The cost of the durable rewrites a command makes, for the benchmark's
// allowance: COUNT small files written the way the programs replace a
// state or door file (a temporary file in the same directory, fsync,
// rename over the old file).
//
//   safe_rewrite DIR COUNT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::string dir = argv[1];
    const int count = std::atoi(argv[2]);
    const char text[] = "BU\r\nTECH\r\n.001\r\n.002\r\n";
    for (int i = 0; i < count; ++i) {
        std::string target = dir + "/REWRITE" + std::to_string(i);
        std::string temp = dir + "/.REWRITE.XXXXXX";
        int fd = mkstemp(temp.data());
        if (fd < 0 || write(fd, text, sizeof text - 1) < 0 || fsync(fd) != 0 ||
            close(fd) != 0 || rename(temp.c_str(), target.c_str()) != 0)
            return 1;
    }
    return 0;
}
