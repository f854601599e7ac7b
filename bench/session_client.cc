// A user for the benchmark's session rows: sends a list of commands to one
// `bbshost session`, each after the prompt that ends the reply before it,
// as a person at a terminal would, or runs the same commands directly, one
// program run each, as the door file of the user's open door runs them.
//
//   session_client tcp    BIN SITE CALL DATABASE COMMANDS
//   session_client pair   BIN SITE CALL DATABASE COMMANDS
//   session_client direct BIN SITE CALL DATABASE COMMANDS
//
// tcp: bbshost's end is an accepted TCP connection on the loopback
// interface, as inetd or a systemd socket unit hands it over; this end
// leaves TCP_QUICKACK and TCP_NODELAY alone, as an ordinary client does.
// pair: a socketpair, with nothing of TCP in the way. direct: the
// commands, each run as its own process in SITE: "DOOR WORDS" as
// vorlen '@CALL <CALL> *WORDS', anything else as
// quelvan '!DATABASE @CALL <CALL> *COMMAND'. COMMANDS is a file of one
// command a line. Exits 0 when every reply came (the session ended with
// BYE) or every run ended with status 0.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "session_client: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

std::vector<std::string> read_commands(const char* path) {
    std::ifstream in(path);
    std::vector<std::string> commands;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            commands.push_back(line);
    }
    return commands;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            die("waitpid");
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs PROGRAM ARG in SITE, its output thrown away.
int run_direct(const std::string& program, const std::string& arg, const char* site) {
    pid_t pid = fork();
    if (pid < 0)
        die("fork");
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (chdir(site) != 0 || null < 0)
            _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), arg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return wait_for(pid);
}

int direct(const char* bin, const char* site, const std::string& call,
           const std::string& database, const std::vector<std::string>& commands) {
    const std::string quelvan = std::string(bin) + "/quelvan";
    const std::string vorlen = std::string(bin) + "/vorlen";
    const std::string who = "@" + call + " <" + call + "> *";
    for (const std::string& command : commands) {
        const bool door = command.rfind("DOOR ", 0) == 0;
        const int status =
            door ? run_direct(vorlen, who + command.substr(5), site)
                 : run_direct(quelvan, "!" + database + " " + who + command, site);
        if (status != 0)
            return status;
    }
    return 0;
}

// Reads from `fd` until `received` ends with `wanted`; false at the end of
// the connection.
bool read_until(int fd, std::string& received, const std::string& wanted) {
    char buffer[64 * 1024];
    for (;;) {
        if (received.size() >= wanted.size() &&
            received.compare(received.size() - wanted.size(), wanted.size(), wanted) == 0)
            return true;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        received.append(buffer, static_cast<std::size_t>(n));
    }
}

void send_all(int fd, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            die("write");
        at += static_cast<std::size_t>(n);
    }
}

// The two ends of a connection: [0] this one, [1] bbshost's.
void connect_tcp(int ends[2]) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        die("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        die("listen");
    ends[0] = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ends[0] < 0 ||
        connect(ends[0], reinterpret_cast<sockaddr*>(&address), length) != 0)
        die("connect");
    ends[1] = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (ends[1] < 0)
        die("accept");
    close(listener);
}

int session(bool tcp, const char* bin, const char* site, const std::string& call,
            const std::vector<std::string>& commands) {
    int ends[2];
    if (tcp)
        connect_tcp(ends);
    else if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        die("socketpair");
    const std::string bbshost = std::string(bin) + "/bbshost";
    pid_t pid = fork();
    if (pid < 0)
        die("fork");
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null < 0)
            _exit(126);
        dup2(ends[1], 0);
        dup2(ends[1], 1);
        dup2(null, 2);
        execl(bbshost.c_str(), bbshost.c_str(), "session", "--site", site, "--call",
              call.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    const int fd = ends[0];
    // The prompt is the last line of the welcome; every reply ends with it.
    std::string received;
    if (!read_until(fd, received, ">\r\n"))
        return 2;
    const std::size_t start = received.rfind("\r\n", received.size() - 3);
    const std::string prompt =
        "\r\n" + received.substr(start == std::string::npos ? 0 : start + 2);
    int missing = 0;
    for (const std::string& command : commands) {
        received.clear();
        send_all(fd, command + "\r\n");
        if (!read_until(fd, received, prompt)) {
            ++missing;
            break;
        }
    }
    send_all(fd, "BYE\r\n");
    received.clear();
    read_until(fd, received, "\n\n\n");  // to the end of the connection
    close(fd);
    const int status = wait_for(pid);
    return missing != 0 ? 3 : status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: session_client tcp|pair|direct BIN SITE CALL DATABASE "
                     "COMMANDS\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::vector<std::string> commands = read_commands(argv[6]);
    if (mode == "direct")
        return direct(argv[2], argv[3], argv[4], argv[5], commands);
    if (mode == "tcp" || mode == "pair")
        return session(mode == "tcp", argv[2], argv[3], argv[4], commands);
    std::fprintf(stderr, "session_client: unknown mode %s\n", mode.c_str());
    return 2;
}
