// bbshost in a real FBB: Debian's xfbbd on a loopback port in a folder of
// the test's own, bbshost linked into its PG folder under the name door
// (nothing else there, no script), a user registered through FBB's console
// client, and the real telnet client in a pseudo-terminal logging in and
// running a whole session from the BBS prompt: DOOR I, GOTO, WHAT, READ,
// an empty line, LIST, MORE, EXIT and BYE. What the user sees is checked
// as it comes: CR LF line ends only, every prompt, and the BBS prompt again
// after BYE. Everything the test starts is stopped at its end.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <thread>

#include "host_site.h"
#include "live_bbshost.h"
#include "support/needs.h"
#include "support/unprivileged.h"

namespace quelvan::test {
namespace {

using namespace host_site;
namespace fs = std::filesystem;

const char* const kXfbbd = "/usr/sbin/xfbbd";
const char* const kXfbbC = "/usr/sbin/xfbbC";
const char* const kTelnet = "/usr/bin/inetutils-telnet";
const char* const kFbbConfig = "/etc/ax25/fbb";  // Debian's files, copied

// A port on 127.0.0.1 that was free a moment ago (the kernel's pick for
// port 0). The daemon's start is retried should another program take it
// in between.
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

// A program with its own process group, the whole group killed when the
// object goes (FBB runs its PG programs through sh).
class Started {
  public:
    Started() = default;
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started() { stop(); }

    // Starts `program` in `cwd` with `env` added to the environment; its
    // input `in_fd`, output and error `out_fd`.
    void start(const std::string& program, const std::vector<std::string>& args,
               const std::string& cwd, const std::vector<std::string>& env, int in_fd,
               int out_fd, const std::vector<int>& close_in_child) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            for (const auto& setting : env)
                ::putenv(const_cast<char*>(setting.c_str()));
            ::signal(SIGPIPE, SIG_DFL);
            ::dup2(in_fd, 0);
            ::dup2(out_fd, 1);
            ::dup2(out_fd, 2);
            for (int fd : close_in_child)
                if (fd > 2)
                    ::close(fd);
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

    pid_t pid() const { return pid_; }
    bool running() { return pid_ > 0 && !status_ && !(status_ = wait_for(pid_, 0)); }
    std::optional<int> wait(double bound) {
        if (pid_ > 0 && !status_)
            status_ = wait_for(pid_, bound);
        return status_;
    }
    void stop() {
        if (pid_ <= 0)
            return;
        ::kill(-pid_, SIGTERM);
        if (!wait(5)) {
            ::kill(-pid_, SIGKILL);
            wait(10);
        }
        ::kill(-pid_, SIGKILL);  // what the group still holds
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// What a program says, read as it comes: each wait looks for its text past
// what the waits before it have already passed.
class Reader {
  public:
    explicit Reader(int fd) : fd_(fd) {}
    bool wait_for(const std::string& text, double bound = 20) {
        auto start = SteadyClock::now();
        for (;;) {
            std::size_t found = seen_.find(text, mark_);
            if (found != std::string::npos) {
                mark_ = found + text.size();
                return true;
            }
            double left = bound - seconds_since(start);
            if (left <= 0)
                return false;
            pollfd watch = {fd_, POLLIN, 0};
            if (::poll(&watch, 1, static_cast<int>(left * 1000) + 1) <= 0)
                continue;
            char buffer[4096];
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return seen_.find(text, mark_) != std::string::npos;
            seen_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    const std::string& seen() const { return seen_; }

  private:
    int fd_;
    std::string seen_;
    std::size_t mark_ = 0;
};

void write_text(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// FBB's tree in `root`: fbb.conf naming folders below it, Debian's system
// files, a telnet port on 127.0.0.1 only.
void lay_out_fbb(const TempDir& root) {
    const std::string base = root.path();
    for (const char* dir :
         {"data/wp", "data/sat", "fbbdos/yapp", "docs", "pg", "filter", "server", "tool"})
        fs::create_directories(base + "/" + dir);
    for (int i = 0; i < 10; ++i) {
        fs::create_directories(base + "/mail/mail" + std::to_string(i));
        fs::create_directories(base + "/binmail/mail" + std::to_string(i));
    }
    fs::copy(kFbbConfig, base + "/conf", fs::copy_options::recursive);
    root.write("fbb.conf",
               "version = FBB7.0.11\n"
               "callsign = N0BBS.#TEST.USA.NOAM\n"
               "ssid = 1\n"
               "qraloc = FN42AA\n"
               "city = Testtown\n"
               "name = Sysop\n"
               "sysop = N0SYS\n"
               "askinfo = NO\n"
               "data = " +
                   base + "/data\nconfig = " + base + "/conf\nmessages = " + base +
                   "/mail\ncompressed = " + base + "/binmail\nfbbdos = *,*," + base +
                   "/fbbdos,*,*,*,*,*\nyapp = " + base + "/fbbdos/yapp\ndocs = " + base +
                   "/docs\npg = " + base + "/pg\nfdir = " + base +
                   "/filter\nsdir = " + base + "/server\ntdir = " + base +
                   "/tool\nimport = " + base + "/mail/mail.in\n");
}

void write_port_file(const TempDir& root, int port) {
    // One telnet port, in the address-and-port form that listens on the
    // address given.
    root.write("conf/port.sys",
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

// A pseudo-terminal for the telnet client: the test holds the master.
struct Terminal {
    int master = -1;
    std::string slave;
    Terminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        slave = ::ptsname(master);
    }
    ~Terminal() {
        if (master >= 0)
            ::close(master);
    }
};

// Starts telnet on the terminal's slave side as its controlling terminal.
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

// The lines of `text` that are prompts of bbshost: a database name and >.
std::vector<std::string> prompts_in(const std::string& text) {
    std::vector<std::string> prompts;
    static const std::regex prompt("^[A-Z0-9]{1,4}>$");
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (std::regex_match(line, prompt))
            prompts.push_back(line);
        at = end + 2;
    }
    return prompts;
}

TEST(Fbb, ASessionThroughARealFbbWithBbshostLinkedAsAPgProgram) {
    SKIP_UNLESS_AVAILABLE(runnable(kXfbbd) && runnable(kXfbbC) && fs::exists(kFbbConfig),
                          "FBB (xfbbd and xfbbC of Debian's fbb package)");
    SKIP_UNLESS_AVAILABLE(runnable(kTelnet), std::string("the telnet client ") + kTelnet +
                                                 " (Debian's inetutils-telnet)");
    // The site, its owner the user the programs run as: FBB runs as root
    // here, and bbshost becomes the site's owner.
    TempDir site;
    build(site);
    hand_over(site.path());
    const Identity owner = unprivileged();
    // bbshost, quelvan and vorlen together in a folder open to all, with
    // bbshost linked into FBB's PG folder as door.
    TempDir programs;
    ::chmod(programs.path().c_str(), 0755);
    for (const char* name : {"bbshost", "quelvan", "vorlen"})
        fs::copy_file(program_path(name), programs.file(name));
    TempDir fbb;
    lay_out_fbb(fbb);
    fs::create_symlink(programs.file("bbshost"), fbb.file("pg/door"));
    const std::vector<std::string> env = {"FBBCONF=" + fbb.file("fbb.conf"),
                                          "QUELVAN_SITE=" + site.path()};

    // The first start asks before it makes each of its files, and asks
    // again for ever at the end of its input: it gets Y until it is done.
    // It stops short of its files without a port file.
    write_port_file(fbb, free_port());
    int answers[2];
    ASSERT_EQ(::pipe2(answers, O_CLOEXEC), 0);
    int log = ::open(fbb.file("xfbbd.log").c_str(),
                     O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    {
        Started init;
        init.start(kXfbbd, {"-i"}, fbb.path(), env, answers[0], log, {});
        ::close(answers[0]);
        ::signal(SIGPIPE, SIG_IGN);
        std::thread yes([fd = answers[1]] {
            while (::write(fd, "Y\n", 2) == 2) {
            }
        });
        std::optional<int> done = init.wait(60);
        init.stop();  // (also when it never ended: the writer must stop)
        yes.join();
        ::close(answers[1]);
        // (It ends with status 2 after an initialisation that went well.)
        ASSERT_TRUE(done.has_value()) << "xfbbd -i did not end";
        ASSERT_NE(slurp(fbb.file("xfbbd.log")).find("Set-up complete"), std::string::npos)
            << slurp(fbb.file("xfbbd.log"));
    }

    // The daemon, on two free ports: telnet and its console.
    Started daemon;
    int telnet_port = 0, console_port = 0;
    int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    for (int attempt = 0; attempt < 5 && telnet_port == 0; ++attempt) {
        int port = free_port(), console = free_port();
        write_port_file(fbb, port);
        daemon.start(kXfbbd, {"-p", std::to_string(console)}, fbb.path(), env, null_fd,
                     log, {});
        auto start = SteadyClock::now();
        while (seconds_since(start) < 30 && daemon.running() &&
               !(accepts_connections(port) && accepts_connections(console)))
            ::usleep(50000);
        if (daemon.running() && accepts_connections(port)) {
            telnet_port = port;
            console_port = console;
        } else {
            daemon.stop();
        }
    }
    ::close(null_fd);
    ::close(log);
    ASSERT_NE(telnet_port, 0) << "xfbbd did not listen: " << slurp(fbb.file("xfbbd.log"));

    // The user, registered on FBB's console: telnet access (M), no paging
    // (P off), a password.
    {
        int in[2], out[2];
        ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        Started console;
        console.start(kXfbbC,
                      {"-c", "-r", "-h", "127.0.0.1", "-p", std::to_string(console_port),
                       "-i", "N0SYS", "-w", "password"},
                      fbb.path(), {}, in[0], out[1], {});
        ::close(in[0]);
        ::close(out[1]);
        Reader said(out[0]);
        const std::string menu = "zip code. >";
        EXPECT_TRUE(said.wait_for("(H for help) >")) << said.seen();
        write_text(in[1], "EU N0CALL\n");
        EXPECT_TRUE(said.wait_for("Create it (Y/N) ?")) << said.seen();
        write_text(in[1], "Y\n");
        for (const char* change : {"M\n", "P\n", "W secret\n"}) {
            EXPECT_TRUE(said.wait_for(menu)) << said.seen();
            write_text(in[1], change);
        }
        EXPECT_TRUE(said.wait_for(menu)) << said.seen();
        write_text(in[1], "\n");
        EXPECT_TRUE(said.wait_for("(H for help) >")) << said.seen();
        EXPECT_NE(said.seen().find("N0CALL-0  "), std::string::npos) << said.seen();
        ::close(in[1]);
        console.wait(10);
        ::close(out[0]);
    }

    // The user logs in with telnet and goes through the databases.
    Terminal terminal;
    ASSERT_GE(terminal.master, 0);
    pid_t client = start_telnet(terminal, telnet_port);
    ASSERT_GT(client, 0);
    Reader screen(terminal.master);
    auto type = [&](const std::string& line) {
        write_text(terminal.master, line + "\r");
    };
    EXPECT_TRUE(screen.wait_for("Callsign : ")) << screen.seen();
    type("N0CALL");
    EXPECT_TRUE(screen.wait_for("Password : ")) << screen.seen();
    type("secret");
    EXPECT_TRUE(screen.wait_for("Logon Ok.")) << screen.seen();
    EXPECT_TRUE(screen.wait_for("N0BBS BBS (H for help) >\r\n")) << screen.seen();
    const std::size_t door_starts = screen.seen().size();

    const struct {
        const char* typed;
        const char* shows;  // a line of the reply
        const char* prompt;
    } steps[] = {
        {"DOOR I", "Databases available through Vorlen are:", "NONE>"},
        {"GOTO TECH", "The TECH database door has been opened by N0CALL", "TECH>"},
        {"WHAT ANTENNA", "1      N0ABC,         Antenna tuner notes", "TECH>"},
        {"READ 1", "============== End of file TECH.001 ==============", "TECH>"},
        {"", "", "TECH>"},
        {"LIST", "0      SYSOP,         About this database", "TECH>"},
        {"MORE", "No more found", "TECH>"},
        {"EXIT", "The TECH database door has been closed", "NONE>"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        type(step.typed);
        if (*step.shows != '\0') {
            EXPECT_TRUE(screen.wait_for(step.shows)) << screen.seen();
        }
        EXPECT_TRUE(screen.wait_for(std::string("\r\n") + step.prompt + "\r\n"))
            << screen.seen();
    }
    type("BYE");
    // Back at the BBS prompt (a user's first logins get the long form).
    EXPECT_TRUE(screen.wait_for("73 N0CALL, goodbye.\r\n(1) N0BBS BBS")) << screen.seen();
    EXPECT_TRUE(screen.wait_for(">\r\n")) << screen.seen();
    const std::string door_part = screen.seen().substr(door_starts);
    type("B");
    EXPECT_TRUE(screen.wait_for("Connection closed by foreign host.")) << screen.seen();
    if (!wait_for(client, 10)) {
        ::kill(client, SIGKILL);
        wait_for(client, 10);
    }
    daemon.stop();

    // What the user saw: CR LF only (a lone CR or LF would break the lines
    // on the user's screen), the greeting, and one prompt for each line.
    const std::string& all = screen.seen();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '\r') {
            EXPECT_TRUE(i + 1 < all.size() && all[i + 1] == '\n') << "lone CR at " << i;
        }
        if (all[i] == '\n') {
            EXPECT_TRUE(i > 0 && all[i - 1] == '\r') << "lone LF at " << i;
        }
    }
    EXPECT_NE(door_part.find("DOOR I\r\n" + welcome("N0CALL") + "\r\n"),
              std::string::npos)
        << door_part;
    EXPECT_EQ(prompts_in(door_part),
              (std::vector<std::string>{"NONE>", "TECH>", "TECH>", "TECH>", "TECH>",
                                        "TECH>", "TECH>", "NONE>"}))
        << door_part;
    EXPECT_EQ(door_part.find("***"), std::string::npos) << door_part;
    // The files of the user's session belong to the site's owner, not to
    // FBB's root.
    struct stat door_file {};
    ASSERT_EQ(::stat(site.file("doors/N0CALL.BAT").c_str(), &door_file), 0);
    EXPECT_EQ(door_file.st_uid, owner.drop ? owner.uid : ::geteuid());
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
    std::cout << "The session through FBB, as the user saw it:\n" << all << std::endl;
}

}  // namespace
}  // namespace quelvan::test
