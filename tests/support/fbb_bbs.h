// Debian's FBB (xfbbd 7.0.11) run for a test: its tree in a folder of the
// test's own (fbb.conf naming folders below it, Debian's system files),
// initialised, listening on loopback ports the kernel picked, users
// registered through FBB's console client, and the real telnet client in a
// pseudo-terminal for a user's session. Everything started is stopped when
// the objects go. The PG test (tests/host/fbb_test.cc) and the mail server
// test (tests/filer/fbb_mail_test.cc) share it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/site_dir.h"

namespace quelvan::test::fbb {

inline const char* const kXfbbd = "/usr/sbin/xfbbd";
inline const char* const kXfbbC = "/usr/sbin/xfbbC";
inline const char* const kTelnet = "/usr/bin/inetutils-telnet";
inline const char* const kFbbConfig = "/etc/ax25/fbb";  // Debian's files, copied

// True when FBB's daemon, its console client and its system files are
// there (Debian's fbb package).
bool installed();

// A port on 127.0.0.1 that was free a moment ago (the kernel's pick for
// port 0). The daemon's start is retried should another program take it
// in between.
int free_port();
bool accepts_connections(int port);

// A program with its own process group, the whole group killed when the
// object goes (FBB runs its PG programs and servers through sh).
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
               int out_fd);
    pid_t pid() const { return pid_; }
    bool running();
    // The exit status (128 + signal), or nothing while it runs after
    // `bound` seconds.
    std::optional<int> wait(double bound);
    void stop();

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// What a program says, read as it comes: each wait looks for its text past
// what the waits before it have already passed.
class Reader {
  public:
    explicit Reader(int fd) : fd_(fd) {}
    bool wait_for(const std::string& text, double bound = 20);
    const std::string& seen() const { return seen_; }

  private:
    int fd_;
    std::string seen_;
    std::size_t mark_ = 0;
};

void write_text(int fd, const std::string& text);

// A pseudo-terminal for the telnet client: the test holds the master.
struct Terminal {
    int master = -1;
    std::string slave;
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
};

// Starts telnet to 127.0.0.1 `port` on the terminal's slave side as its
// controlling terminal.
pid_t start_telnet(const Terminal& terminal, int port);

// FBB in a temporary tree, as Debian installs it. Use it in this order:
// initialise, start, register users; wrap each in ASSERT_NO_FATAL_FAILURE.
class Bbs {
  public:
    // `env`: added to the environment of the daemon and of what it runs.
    // `conf_lines`: lines added to fbb.conf (a `server =` line, say).
    explicit Bbs(std::vector<std::string> env, const std::string& conf_lines = "");
    Bbs(const Bbs&) = delete;
    Bbs& operator=(const Bbs&) = delete;

    // A path in FBB's tree.
    std::string file(const std::string& name) const { return root_.file(name); }
    const TempDir& tree() const { return root_; }

    // The first start asks before it makes each of its files, and asks
    // again for ever at the end of its input: it gets Y until it is done.
    // It stops short of its files without a port file.
    void initialise();
    // The daemon, on two free ports: telnet and its console.
    void start();
    // A user registered on FBB's console: telnet access (M), no paging (P
    // off), the password.
    void register_user(const std::string& call, const std::string& password);
    void stop() { daemon_.stop(); }

    int telnet_port() const { return telnet_port_; }
    std::string log_text() const { return slurp(root_.file("xfbbd.log")); }

  private:
    void write_port_file(int port) const;

    TempDir root_;
    std::vector<std::string> env_;
    Started daemon_;
    int telnet_port_ = 0;
    int console_port_ = 0;
};

// A user's telnet session with FBB, in a pseudo-terminal; ended (killed
// when it will not end) when the object goes.
class TelnetUser {
  public:
    explicit TelnetUser(int port);
    ~TelnetUser();
    TelnetUser(const TelnetUser&) = delete;
    TelnetUser& operator=(const TelnetUser&) = delete;

    // A line as typed, ended by the Return key.
    void type(const std::string& line);
    // Waits for the login questions, answers them, and waits for FBB's
    // prompt.
    void log_in(const std::string& call, const std::string& password);
    // Types B and waits for the connection to close.
    void log_out();

    Reader& screen() { return screen_; }
    bool started() const { return client_ > 0; }

  private:
    Terminal terminal_;
    pid_t client_ = -1;
    Reader screen_;
};

}  // namespace quelvan::test::fbb
