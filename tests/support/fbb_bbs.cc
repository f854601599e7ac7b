/*
 * Runs FBB's daemon, its console client and a telnet client as child processes and holds
 * conversations with them through pipes and a pseudo-terminal. Bbs builds the folder tree, lets
 * the daemon create its files, then starts it and keeps the two ports on which it answered;
 * registering a user needs the console port, so it comes after the start. Reader collects what a
 * program says, and each answer is written once the expected question has been seen. Waits have
 * time limits, so a silent program gives a test failure.
 */
#include "support/fbb_bbs.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/needs.h"

namespace quelvan::test::fbb {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The steady clock keeps the time limits right when the system's time is changed during a test.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The status of `pid` once it ends within `bound` seconds.
std::optional<int> reap(pid_t pid, double bound) {
    auto start = Clock::now();
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // waitpid fails when the child has already been collected, for one. The result is then -1
        // and not nothing, so callers take the process as ended.
        if (done < 0)
            return -1;
        // Tested after waitpid, so a bound of 0 still looks at the process once; running() relies
        // on this.
        if (seconds_since(start) > bound)
            return std::nullopt;
        ::usleep(10000);
    }
}

}  // namespace

bool installed() {
    return runnable(kXfbbd) && runnable(kXfbbC) && fs::exists(kFbbConfig);
}

// Binding to port 0 lets the kernel choose, and getsockname tells the choice. The socket is closed
// again so that the daemon can take the port. The result is 0 when a step fails.
int free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

bool accepts_connections(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address),
                                          sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

// Forgets the last status, so that one object can start a program again, as the attempts in
// Bbs::start do. Parent and child both call setpgid: whichever runs first, the group exists before
// stop() signals it.
void Started::start(const std::string& program, const std::vector<std::string>& args,
                    const std::string& cwd, const std::vector<std::string>& env,
                    int in_fd, int out_fd) {
    status_.reset();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        // putenv keeps the pointer, not a copy; the strings last in the child's memory until
        // execv. SIGPIPE is reset next because an ignored signal, as initialise() leaves it, would
        // stay ignored in the new program.
        for (const auto& setting : env)
            ::putenv(const_cast<char*>(setting.c_str()));
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(in_fd, 0);
        ::dup2(out_fd, 1);
        ::dup2(out_fd, 2);
        // Status 126 means the folder could not be entered, 127 that the program could not be run.
        // _exit keeps the child from running the test program's exit handlers.
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (pid_ > 0)
        ::setpgid(pid_, pid_);
}

// Looks once without waiting. The assignment is meant: a status found here must be kept, since a
// child can be collected only once and wait() returns it later.
bool Started::running() {
    return pid_ > 0 && !status_ && !(status_ = reap(pid_, 0));
}

std::optional<int> Started::wait(double bound) {
    if (pid_ > 0 && !status_)
        status_ = reap(pid_, bound);
    return status_;
}

void Started::stop() {
    if (pid_ <= 0)
        return;
    ::kill(-pid_, SIGTERM);
    // The group gets five seconds to end after SIGTERM, then SIGKILL. The last kill goes out in
    // either case, as children of the program can outlive it.
    if (!wait(5)) {
        ::kill(-pid_, SIGKILL);
        wait(10);
    }
    ::kill(-pid_, SIGKILL);  // what the group still holds
    // Makes a second stop(), such as the destructor's, do nothing. The status stays, so wait()
    // still returns it.
    pid_ = -1;
}

bool Reader::wait_for(const std::string& text, double bound) {
    auto start = Clock::now();
    for (;;) {
        // Searches all the text kept since the last match, so a text split over two reads is
        // found, and one that came early is found without reading.
        std::size_t found = seen_.find(text, mark_);
        if (found != std::string::npos) {
            mark_ = found + text.size();
            return true;
        }
        double left = bound - seconds_since(start);
        if (left <= 0)
            return false;
        pollfd watch = {fd_, POLLIN, 0};
        // The added millisecond keeps a remainder such as 0.0004 s from becoming a timeout of 0,
        // which would spin. A timeout goes back to the top, where the time left is tested.
        if (::poll(&watch, 1, static_cast<int>(left * 1000) + 1) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            return seen_.find(text, mark_) != std::string::npos;
        seen_.append(buffer, static_cast<std::size_t>(n));
    }
}

// A short write fails the test too. The assertion leaves just this function, so the caller goes
// on.
void write_text(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

Terminal::Terminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        // ASSERT macros cannot be used in a constructor, so the failure is added by hand and
        // `slave` stays empty.
        ADD_FAILURE() << "no pseudo-terminal";
        return;
    }
    slave = ::ptsname(master);
}

Terminal::~Terminal() {
    if (master >= 0)
        ::close(master);
}

// The child needs a session of its own before the terminal can become its controlling one. The
// master closes itself at execv, so the test alone holds that side.
pid_t start_telnet(const Terminal& terminal, int port) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        int fd = ::open(terminal.slave.c_str(), O_RDWR);
        if (fd < 0)
            ::_exit(126);
        ::ioctl(fd, TIOCSCTTY, 0);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        if (fd > 2)
            ::close(fd);
        std::string port_text = std::to_string(port);
        const char* argv[] = {kTelnet, "127.0.0.1", port_text.c_str(), nullptr};
        ::execv(kTelnet, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    return pid;
}

// `conf_lines` goes into fbb.conf as it is, right before the data line, so it must end in a line
// end unless empty. The daemon is declared after the tree and is therefore stopped before the tree
// goes.
Bbs::Bbs(std::vector<std::string> env, const std::string& conf_lines)
    : env_(std::move(env)) {
    env_.push_back("FBBCONF=" + root_.file("fbb.conf"));
    const std::string base = root_.path();
    for (const char* dir :
         {"data/wp", "data/sat", "fbbdos/yapp", "docs", "pg", "filter", "server", "tool"})
        fs::create_directories(base + "/" + dir);
    for (int i = 0; i < 10; ++i) {
        fs::create_directories(base + "/mail/mail" + std::to_string(i));
        fs::create_directories(base + "/binmail/mail" + std::to_string(i));
    }
    fs::copy(kFbbConfig, base + "/conf", fs::copy_options::recursive);
    root_.write("fbb.conf",
                "version = FBB7.0.11\n"
                "callsign = N0BBS.#TEST.USA.NOAM\n"
                "ssid = 1\n"
                "qraloc = FN42AA\n"
                "city = Testtown\n"
                "name = Sysop\n"
                "sysop = N0SYS\n"
                "askinfo = NO\n" +
                    conf_lines + "data = " + base + "/data\nconfig = " + base +
                    "/conf\nmessages = " + base + "/mail\ncompressed = " + base +
                    "/binmail\nfbbdos = *,*," + base +
                    "/fbbdos,*,*,*,*,*\nyapp = " + base + "/fbbdos/yapp\ndocs = " + base +
                    "/docs\npg = " + base + "/pg\nfdir = " + base +
                    "/filter\nsdir = " + base + "/server\ntdir = " + base +
                    "/tool\nimport = " + base + "/mail/mail.in\n");
}

void Bbs::write_port_file(int port) const {
    // One telnet port, in the address-and-port form that listens on the
    // address given.
    root_.write("conf/port.sys",
                "#Ports TNCs\n"
                "  1      1\n"
                "#Com Interface Address Baud\n"
                " 1   9         127.0.0.1 " +
                    std::to_string(port) +
                    "   0\n"
                    "#TNC NbCh Com MultCh Pacln Maxfr NbFwd MxBloc "
                    "M/P-Fwd Mode Freq\n"
                    "  0   0    0   0      0     0     0     0      "
                    "00/01   ----  File-fwd.\n"
                    "  1   4    1   0      250   2     1     10     "
                    "30/60   TUY   Telnet\n");
}

void Bbs::initialise() {
    write_port_file(free_port());
    int answers[2];
    ASSERT_EQ(::pipe2(answers, O_CLOEXEC), 0);
    int log = ::open(root_.file("xfbbd.log").c_str(),
                     O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    Started init;
    init.start(kXfbbd, {"-i"}, root_.path(), env_, answers[0], log);
    ::close(answers[0]);
    ::close(log);
    ::signal(SIGPIPE, SIG_IGN);
    // Answers until the write fails. That happens once no process holds the reading end, hence the
    // parent's own copy is closed above and SIGPIPE is ignored, which would otherwise end the test
    // program.
    std::thread yes([fd = answers[1]] {
        while (::write(fd, "Y\n", 2) == 2) {
        }
    });
    std::optional<int> done = init.wait(60);
    init.stop();  // (also when it never ended: the writer must stop)
    // Must come after stop(), or a daemon that hangs would leave the writer blocked for ever, and
    // before the assertions, whose early return would destroy a running thread and end the
    // program.
    yes.join();
    ::close(answers[1]);
    // (It ends with status 2 after an initialisation that went well.)
    ASSERT_TRUE(done.has_value()) << "xfbbd -i did not end";
    ASSERT_NE(log_text().find("Set-up complete"), std::string::npos) << log_text();
}

void Bbs::start() {
    int log = ::open(root_.file("xfbbd.log").c_str(),
                     O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // A port of 0 means not listening yet. Each attempt takes new ports and writes the port file
    // again, since another program may have taken the old ones.
    for (int attempt = 0; attempt < 5 && telnet_port_ == 0; ++attempt) {
        int port = free_port(), console = free_port();
        write_port_file(port);
        daemon_.start(kXfbbd, {"-p", std::to_string(console)}, root_.path(), env_,
                      null_fd, log);
        auto start = Clock::now();
        // Ends early when the daemon exits, so a failed attempt does not cost the full 30 seconds.
        while (seconds_since(start) < 30 && daemon_.running() &&
               !(accepts_connections(port) && accepts_connections(console)))
            ::usleep(50000);
        if (daemon_.running() && accepts_connections(port)) {
            telnet_port_ = port;
            console_port_ = console;
        } else {
            daemon_.stop();
        }
    }
    ::close(null_fd);
    ::close(log);
    ASSERT_NE(telnet_port_, 0) << "xfbbd did not listen: " << log_text();
}

void Bbs::register_user(const std::string& call, const std::string& password) {
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    Started console;
    console.start(kXfbbC,
                  {"-c", "-r", "-h", "127.0.0.1", "-p", std::to_string(console_port_),
                   "-i", "N0SYS", "-w", "password"},
                  root_.path(), {}, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    Reader said(out[0]);
    const std::string menu = "zip code. >";
    EXPECT_TRUE(said.wait_for("(H for help) >")) << said.seen();
    write_text(in[1], "EU " + call + "\n");
    EXPECT_TRUE(said.wait_for("Create it (Y/N) ?")) << said.seen();
    write_text(in[1], "Y\n");
    // Each change brings the menu back, so the menu is awaited before each answer; the empty line
    // after the loop leaves it.
    for (const std::string& change :
         std::vector<std::string>{"M\n", "P\n", "W " + password + "\n"}) {
        EXPECT_TRUE(said.wait_for(menu)) << said.seen();
        write_text(in[1], change);
    }
    EXPECT_TRUE(said.wait_for(menu)) << said.seen();
    write_text(in[1], "\n");
    EXPECT_TRUE(said.wait_for("(H for help) >")) << said.seen();
    // (The list pads a call to six columns.)
    std::string listed = call;
    // W1AW is looked for as W1AW, two blanks, then -0, while N0CALL already fills the six columns.
    // The max keeps a longer call from being cut.
    listed.resize(std::max<std::size_t>(listed.size(), 6), ' ');
    EXPECT_NE(said.seen().find(listed + "-0  "), std::string::npos) << said.seen();
    ::close(in[1]);
    console.wait(10);
    ::close(out[0]);
}

// The terminal is declared before the screen, so its master is open when the reader takes it.
// Without a terminal no client is started and the expectation fails.
TelnetUser::TelnetUser(int port) : screen_(terminal_.master) {
    if (terminal_.master >= 0)
        client_ = start_telnet(terminal_, port);
    EXPECT_GT(client_, 0);
}

TelnetUser::~TelnetUser() {
    // An exit status of 0 still counts as ended, because the test is whether there is a status at
    // all. The second reap collects the killed client.
    if (client_ > 0 && !reap(client_, 10)) {
        ::kill(client_, SIGKILL);
        reap(client_, 10);
    }
}

void TelnetUser::type(const std::string& line) {
    write_text(terminal_.master, line + "\r");
}

// Waiting for each question keeps an answer from being typed ahead of it. A missed question is
// recorded with the screen so far, and the login goes on.
void TelnetUser::log_in(const std::string& call, const std::string& password) {
    EXPECT_TRUE(screen_.wait_for("Callsign : ")) << screen_.seen();
    type(call);
    EXPECT_TRUE(screen_.wait_for("Password : ")) << screen_.seen();
    type(password);
    EXPECT_TRUE(screen_.wait_for("Logon Ok.")) << screen_.seen();
    EXPECT_TRUE(screen_.wait_for("N0BBS BBS (H for help) >\r\n")) << screen_.seen();
}

void TelnetUser::log_out() {
    type("B");
    EXPECT_TRUE(screen_.wait_for("Connection closed by foreign host.")) << screen_.seen();
}

}  // namespace quelvan::test::fbb
