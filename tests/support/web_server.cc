/*
 * Runs one lighttpd child process per Lighttpd object and talks to it over plain sockets. start()
 * takes a listening socket, fills in the configuration template, forks, and then polls with
 * http_request until a status comes back. The port, the child's pid and the work directory are the
 * state that the later calls rely on: url() needs the port, the log readers need the directory,
 * and the destructor needs the pid. Failures are reported as test failures or as empty results, so
 * a caller checks running() or the reply's status.
 */
#include "support/web_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "support/site_dir.h"

namespace quelvan::test {

namespace {

void write_file(const std::string& path, const std::string& content) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

// `from` must not be empty, or the search would match for ever.
std::string replace_all(std::string text, const std::string& from,
                        const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // replaced again: "a" to "aa" ends instead of growing without limit.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Returns a connected descriptor that the caller must close, or -1 with nothing left open.
int connect_loopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// The order of `names` is the order of preference: the first name found in any directory wins over
// a later name found earlier in PATH.
std::string find_tool(const std::vector<std::string>& names) {
    std::vector<std::string> dirs;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream in(path);
        std::string dir;
        while (std::getline(in, dir, ':'))
            if (!dir.empty())
                dirs.push_back(dir);
    }
    // An ordinary user's PATH often lacks the sbin directories, where servers such as lighttpd are
    // installed.
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/bin"})
        dirs.push_back(dir);
    for (const auto& name : names)
        for (const auto& dir : dirs) {
            std::string candidate = dir + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
    return "";
}

int listening_loopback_socket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel choose; getsockname below overwrites `address` with the port it
    // chose.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 128) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

HttpReply http_request(int port, const std::string& method, const std::string& target,
                       const std::vector<std::string>& headers) {
    HttpReply reply;
    int fd = connect_loopback(port);
    if (fd < 0)
        return reply;
    // HTTP/1.0 with "Connection: close" makes the end of the stream the end of the body, which the
    // read loop below depends on; there is no decoding of chunks.
    std::string request =
        method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& header : headers)
        request += header + "\r\n";
    // No request carries a body, but a server may refuse a POST that gives no length.
    if (method == "POST")
        request += "Content-Length: 0\r\n";
    request += "\r\n";
    if (write(fd, request.data(), request.size()) !=
        static_cast<ssize_t>(request.size())) {
        close(fd);
        return reply;
    }
    std::string raw;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        raw.append(buffer, got);
    close(fd);

    std::size_t end = raw.find("\r\n\r\n");
    if (raw.compare(0, 5, "HTTP/") != 0 || end == std::string::npos)
        return reply;
    reply.body = raw.substr(end + 4);
    std::stringstream head(raw.substr(0, end));
    std::string line;
    std::getline(head, line);
    // For "HTTP/1.0 200 OK" the space is at 8, so atoi reads from 9 and stops after 200. Without a
    // space, npos + 1 wraps to 0 and atoi gives 0, the status of a failed request.
    reply.status = std::atoi(line.c_str() + line.find(' ') + 1);
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t value = line.find_first_not_of(' ', colon + 1);
        // "Location: /bbs/" is stored as "location" with the value "/bbs/". When a name comes
        // twice, the later value replaces the earlier one.
        reply.headers[name] = value == std::string::npos ? "" : line.substr(value);
    }
    return reply;
}

Lighttpd::Lighttpd(const std::string& work, const std::string& site) : work_(work) {
    start(site);
}

// Kept apart from the constructor because the ASSERT_ macros return from the function, which
// googletest allows only in one that returns void.
void Lighttpd::start(const std::string& site) {
    std::string lighttpd = find_tool({"lighttpd"});
    if (lighttpd.empty()) {
        ADD_FAILURE()
            << "lighttpd is not installed: the web tests need Debian's lighttpd "
               "package (.ci/run installs it: apt-get install lighttpd)";
        return;
    }
    // The port is bound here and the socket handed to lighttpd as its
    // first inherited one (LISTEN_FDS, as systemd passes sockets), so that
    // no other server started in the meantime can take it.
    int listener = listening_loopback_socket(port_);
    ASSERT_GE(listener, 0) << "no loopback port to listen on";
    // Both directories must exist before the fork: the child opens its output file in logs.
    mkdir((work_ + "/htdocs").c_str(), 0755);
    mkdir((work_ + "/logs").c_str(), 0755);
    std::string config =
        slurp(std::string(QUELVAN_SOURCE_DIR) + "/examples/lighttpd-web.conf.in");
    ASSERT_FALSE(config.empty()) << "examples/lighttpd-web.conf.in is missing";
    config = replace_all(config, "@PORT@", std::to_string(port_));
    config = replace_all(config, "@DOCROOT@", work_ + "/htdocs");
    config = replace_all(config, "@LOGDIR@", work_ + "/logs");
    config = replace_all(config, "@PROGRAM@", program_path("quelvan-web"));
    config = replace_all(config, "@SITE@", site);
    // Without this setting lighttpd would ignore the inherited socket and try to bind the port
    // itself, which the listener already holds.
    config += "server.systemd-socket-activation = \"enable\"\n";
    write_file(work_ + "/lighttpd.conf", config);

    pid_ = fork();
    // dup2 leaves the new descriptor without the close-on-exec flag, but does nothing when both
    // numbers are equal, so a listener that is already 3 has its flag cleared by fcntl.
    if (pid_ == 0) {
        // The socket as descriptor 3, kept open across exec.
        if (listener == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(listener, 3);
        // exec keeps the pid, so the child's own pid is the one lighttpd compares with LISTEN_PID;
        // the parent's would make it disregard the socket.
        std::string pid = std::to_string(getpid());
        setenv("LISTEN_FDS", "1", 1);
        setenv("LISTEN_PID", pid.c_str(), 1);
        int null = open("/dev/null", O_RDWR);
        int log = open((work_ + "/logs/lighttpd.out").c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 0);
        dup2(log, 1);
        dup2(log, 2);
        std::string conf = work_ + "/lighttpd.conf";
        execl(lighttpd.c_str(), "lighttpd", "-D", "-f", conf.c_str(),
              static_cast<char*>(nullptr));
        // _exit skips the exit handlers and stdio buffers copied from the test process. The wait
        // loop below then sees the child as ended.
        _exit(127);
    }
    // If the parent kept its copy, the port would still accept connections after lighttpd had
    // died, and http_request would wait for an answer that never comes.
    close(listener);
    ASSERT_GT(pid_, 0) << "fork failed";
    // Ready once it answers: the socket takes connections from the start,
    // so a connection alone proves nothing; an answer of any status (the
    // document root is empty) does. A lighttpd that fails ends at once.
    for (int i = 0; i < 200; ++i) {
        if (http_request(port_, "HEAD", "/").status != 0)
            return;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child has been reaped and its pid may be used again, so the destructor must not
            // signal it; running() now gives false.
            pid_ = -1;
            ADD_FAILURE() << "lighttpd ended at start:\n"
                          << slurp(work_ + "/logs/lighttpd.out")
                          << slurp(work_ + "/logs/error.log");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Reached after 200 tries with 25 ms between them, about 5 seconds of sleep. pid_ stays set,
    // so the destructor still stops the process.
    ADD_FAILURE() << "lighttpd did not answer on port " << port_;
}

Lighttpd::~Lighttpd() {
    // The test matters: kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

// `target` must begin with a slash, as nothing is put between it and the port.
std::string Lighttpd::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

std::string Lighttpd::error_log() const {
    return slurp(work_ + "/logs/error.log");
}

std::string Lighttpd::cgi_log() const {
    return slurp(work_ + "/logs/cgi.log");
}

std::string Lighttpd::access_log() const {
    return slurp(work_ + "/logs/access.log");
}

}  // namespace quelvan::test
