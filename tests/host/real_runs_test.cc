// What only real processes show: a program's descendants that left its
// process group and session, the exit status of a command whose program
// ran too long or was killed, the stop signals at each wait, a node's
// application port on a socket, and a bbshost started as root.
#include <sys/stat.h>

#include <cstddef>
#include <iterator>

#include <cstring>
#include <filesystem>

#include "common/exit_status.h"
#include "formats/lock_files.h"
#include "host_site.h"
#include "live_bbshost.h"
#include "support/needs.h"
#include "support/unprivileged.h"

namespace quelvan::test {
namespace {

using namespace host_site;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Lines of shell that start a process in a session of its own which
// writes its pid to NAME, ignores SIGTERM and waits long; they go on once
// the pid is there.
std::string detached(const std::string& name) {
    return "setsid sh -c 'trap \"\" TERM; echo $$ > " + name + ".tmp; mv " + name +
           ".tmp " + name + "; exec sleep 120' </dev/null >/dev/null 2>&1 &\n" +
           "while [ ! -f " + name + " ]; do sleep 0.01; done\n";
}

// A program's descendant that calls setsid() has left the run's process
// group and session; the keeper, the run's child subreaper, still ends it
// before the command ends: at the program's end, at the time limit, and
// when the descendant's own parent ended before it.
TEST(Descendants, ASetsidGrandchildIsGoneWhenTheCommandEnds) {
    const struct {
        const char* what;
        std::string body;  // of the program, run in the site directory
        const char* limit;
        int status;
    } cases[] = {
        {"the program ends",
         detached("grandchild.pid") + "printf 'done\\r\\n' > N0CALL.OUT\n", "30", 0},
        {"its parent ended first",
         "( " + detached("grandchild.pid") + ") \nprintf 'done\\r\\n' > N0CALL.OUT\n",
         "30", 0},
        {"past the time limit", detached("grandchild.pid") + "exec sleep 120\n", "1",
         exit_status::timed_out},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir site, bin;
        build(site);
        PathPrefix path(bin.path());
        write_script(bin, "leaver", c.body);
        site.write("doors/N0CALL.BAT", crlf({"@GOTO X", ":X", "LEAVER", "EXIT"}));
        RunResult run = bbshost(site, {"command", "--site", site.path(), "--call",
                                       "N0CALL", "--time-limit", c.limit, "HELP"});
        EXPECT_EQ(run.status, c.status) << run.err;
        pid_t grandchild = pid_in_file(site.file("grandchild.pid"), 1);
        ASSERT_GT(grandchild, 0) << "the grandchild never started";
        // Gone by the time the command has ended, not some time after.
        EXPECT_TRUE(process_gone(grandchild)) << "still running: " << grandchild;
        if (!process_gone(grandchild))
            ::kill(grandchild, SIGKILL);
    }
}

// The command's status for a program that runs past its limit, one killed
// by a signal, and one that ends with a status of its own.
TEST(CommandStatus, TimedOutKilledAndItsOwnStatus) {
    const struct {
        const char* what;
        const char* body;
        int status;
        const char* log;
        const char* out;
    } cases[] = {
        {"past the time limit", "printf 'half\\r\\n' > N0CALL.OUT\nexec sleep 120\n",
         exit_status::timed_out,
         "N0CALL bbshost: \"HELP\" ran past its time limit and was stopped",
         "*** That command took too long and was stopped.\r\n"},
        {"killed", "printf 'a reply\\r\\n' > N0CALL.OUT\nkill -KILL $$\n", 128 + SIGKILL,
         "N0CALL bbshost: \"HELP\" ended with status 137", "a reply\r\n"},
        {"its own status", "printf 'a reply\\r\\n' > N0CALL.OUT\nexit 3\n", 3,
         "N0CALL bbshost: \"HELP\" ended with status 3", "a reply\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir site, bin;
        build(site);
        PathPrefix path(bin.path());
        write_script(bin, "worker", c.body);
        site.write("doors/N0CALL.BAT", crlf({"@GOTO X", ":X", "WORKER", "EXIT"}));
        RunResult run = bbshost(site, {"command", "--site", site.path(), "--call",
                                       "N0CALL", "--time-limit", "1", "HELP"});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(log_events(run.err), Lines{c.log});
        EXPECT_FALSE(site.exists("N0CALL.OUT"));
    }
}

// A program that the lookup finds but the kernel cannot start (a script
// whose interpreter is missing): the user is told, the sysop's log names
// the reason, and the next command runs.
TEST(CommandStatus, AProgramThatCannotBeStartedIsToldAndTheNextCommandRuns) {
    TempDir site, bin;
    build(site);
    PathPrefix path(bin.path());
    bin.write("worker", "#!/nonexistent/shell\n");
    ::chmod(bin.file("worker").c_str(), 0755);
    site.write("doors/N0CALL.BAT", crlf({"@GOTO X", ":X", "WORKER", "EXIT"}));
    RunResult run =
        bbshost(site, {"command", "--site", site.path(), "--call", "N0CALL", "HELP"});
    EXPECT_EQ(run.status, exit_status::cannot_start) << run.err;
    EXPECT_EQ(run.out,
              "*** That command cannot be run here; the sysop has been told.\r\n");
    EXPECT_NE(run.err.find("cannot start " + bin.file("worker") +
                           ": No such file or directory"),
              std::string::npos)
        << run.err;
    write_script(bin, "worker", "printf 'a reply\\r\\n' > N0CALL.OUT\n");
    run = bbshost(site, {"command", "--site", site.path(), "--call", "N0CALL", "HELP"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a reply\r\n");
}

// bbshost killed while its program writes the reply: the keeper ends the
// program, and the lock file keeps the mark of a command that never ended.
// The user's next command finds the mark and removes what the program
// left half written before it runs; having ended cleanly, it leaves the
// lock file empty.
TEST(Leftovers, ABbshostKilledMidReplyIsCleanedUpAtTheUsersNextCommand) {
    TempDir site, bin;
    build(site);
    PathPrefix path(bin.path());
    // The first run writes a temporary file of a safe rewrite and half its
    // reply, and waits; a later one replies at once.
    write_script(
        bin, "writer",
        "if [ -f first.pid ]; then printf 'whole\\r\\n' > N0CALL.OUT; exit 0; fi\n"
        "printf 'half' > .N0CALL.NXT.quelvan-tmp.aB3xYz\n"
        "printf 'half a rep' > N0CALL.OUT\n"
        "echo $$ > first.tmp; mv first.tmp first.pid\n"
        "exec sleep 120\n");
    site.write("doors/N0CALL.BAT", crlf({"@GOTO X", ":X", "WRITER", "EXIT"}));
    const Lines command = {"command", "--site", site.path(), "--call", "N0CALL", "HELP"};
    LiveBbshost host(command, site.path());
    pid_t writer = pid_in_file(site.file("first.pid"), 10);
    ASSERT_GT(writer, 0) << "the program never started";
    ::kill(host.pid(), SIGKILL);
    ASSERT_TRUE(host.wait(10));
    EXPECT_TRUE(all_gone({writer}, 5)) << "the program outlived bbshost: " << writer;
    EXPECT_EQ(site.read("N0CALL.LCK"), formats::kUserRunMark);
    EXPECT_TRUE(site.exists(".N0CALL.NXT.quelvan-tmp.aB3xYz"));

    RunResult next = bbshost(site, command);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out, "whole\r\n");
    EXPECT_FALSE(site.exists(".N0CALL.NXT.quelvan-tmp.aB3xYz"));
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
    EXPECT_EQ(site.read("N0CALL.LCK"), "");
    EXPECT_EQ(log_events(next.err),
              Lines{"N0CALL bbshost: removed the leftover temporary file "
                    ".N0CALL.NXT.QUELVAN-TMP.AB3XYZ"});
}

// SIGTERM, SIGHUP and SIGINT end a session within a second wherever it
// waits: for the user's next line, and for the user's lock.
TEST(StopSignals, EachEndsTheSessionWithinASecondAtEveryWait) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal_number);
        TempDir site;
        build(site);
        LiveBbshost host({"session", "--site", site.path(), "--call", "N0CALL"},
                         site.path());
        ASSERT_TRUE(host.read_until("NONE>", 10));
        ::kill(host.pid(), signal_number);
        auto start = SteadyClock::now();
        std::optional<int> status = host.wait(5);
        ASSERT_TRUE(status) << "the session went on waiting for input";
        EXPECT_LT(seconds_since(start), 1.0);
        EXPECT_EQ(*status, 0);
        auto events = log_events(host.log());
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "N0CALL bbshost: session ended: signal " +
                                     std::to_string(signal_number) + " (" +
                                     ::strsignal(signal_number) + ")");
    }
}

// A client of 127.0.0.1 at `port`: a plain socket, with the kernel's
// delayed acknowledgements (no TCP_QUICKACK, no TCP_NODELAY), as a node or
// a telnet client has it. -1 when it cannot connect.
int connect_loopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd >= 0 &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// bbshost with `args` on a connection to 127.0.0.1, as inetd or a systemd
// socket unit starts it: the accepted socket on its standard input and
// output, the sysop's log in HOST.LOG of the site. The client's end in
// `client`; the pid of bbshost, or -1.
pid_t serve_on_tcp(const TempDir& site, const std::vector<std::string>& args,
                   int& client) {
    Listener port;
    client = port.port > 0 ? connect_loopback(port.port) : -1;
    int connection = client >= 0 ? port.accept_one(10) : -1;
    if (connection < 0) {
        ADD_FAILURE() << "no connection on 127.0.0.1";
        return -1;
    }
    int log = ::open(site.file("HOST.LOG").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    pid_t host = start_program(program_path("bbshost"), args, site.path(), connection,
                               connection, log, {connection, log, client});
    ::close(connection);
    ::close(log);
    return host;
}

// The status of bbshost once it has ended by itself; killed when it has
// not within ten seconds.
std::optional<int> ended(pid_t host) {
    std::optional<int> status = wait_for(host, 10);
    if (!status)
        ::kill(host, SIGKILL);
    return status;
}

// A node's application port (LinBPQ's CMDPORT and APPLICATION lines): the
// node connects to the port that inetd or systemd serves, sends the user's
// callsign on the first line and then what the user types, each line
// ended by CR (or LF).
TEST(ApplicationPort, TheCallsignFromTheFirstLineThenTheUsersLines) {
    for (const char* end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(end)));
        TempDir site;
        build(site);
        int node = -1;
        pid_t host =
            serve_on_tcp(site, {"session", "--site", site.path(), "--raw"}, node);
        ASSERT_GT(host, 0);
        std::string said;
        auto send = [&](const std::string& line) {
            std::string text = line + end;
            ASSERT_EQ(::write(node, text.data(), text.size()),
                      static_cast<ssize_t>(text.size()));
        };
        send("N0CALL-7");
        EXPECT_TRUE(read_until(node, said, "NONE>\r\n", 10)) << said;
        send("DOOR GOTO TECH");
        EXPECT_TRUE(read_until(node, said, "TECH>\r\n", 10)) << said;
        send("BYE");
        EXPECT_TRUE(read_until(node, said, bye("N0CALL") + "\r\n", 10)) << said;
        EXPECT_EQ(ended(host), std::optional<int>(0));
        ::close(node);
        EXPECT_EQ(said, transcript({{welcome("N0CALL")},
                                    {"NONE>"},
                                    opened_reply("N0CALL", 1),
                                    {"TECH>"},
                                    {bye("N0CALL")}}));
        auto events = log_events(site.read("HOST.LOG"));
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(
            events[0].rfind("N0CALL bbshost: session started from 127.0.0.1 port ", 0),
            0u);
    }
}

// Fifty commands over a real TCP connection, each typed once the prompt
// after the reply before it has come, as a user types them: every reply
// and prompt arrives, the same bytes as the same session gives on pipes.
// (How fast they come is the benchmark's to measure.)
TEST(TcpSession, FiftyCommandsEachAfterThePromptAllArrive) {
    const Lines kinds = {"HELP",        "WHAT ANTENNA", "READ 1", "LIST", "DOOR I",
                         "WHAT DIPOLE", "ALL",          "TECH ?", "MORE", "INFO"};
    Lines commands = {"DOOR GOTO TECH"};
    for (std::size_t i = 1; i < 50; ++i)
        commands.push_back(kinds[i % kinds.size()]);
    TempDir site, piped;
    build(site);
    build(piped);
    int client = -1;
    pid_t host = serve_on_tcp(
        site, {"session", "--site", site.path(), "--call", "N0CALL"}, client);
    ASSERT_GT(host, 0);
    std::string said;
    ASSERT_TRUE(read_until(client, said, "NONE>\r\n", 10)) << said;
    std::string script;
    for (const auto& command : commands) {
        SCOPED_TRACE(command);
        const std::string line = command + "\r";
        script += line;
        ASSERT_EQ(::write(client, line.data(), line.size()),
                  static_cast<ssize_t>(line.size()));
        // The prompt ends what the command sent.
        std::string reply;
        ASSERT_TRUE(read_until(client, reply, "\r\nTECH>\r\n", 20)) << reply;
        said += reply;
    }
    ASSERT_EQ(::write(client, "BYE\r", 4), 4);
    ASSERT_TRUE(read_until(client, said, bye("N0CALL") + "\r\n", 10)) << said;
    EXPECT_EQ(ended(host), std::optional<int>(0));
    ::close(client);
    RunResult on_pipes = session(piped, script + "BYE\r", {"--call", "N0CALL"});
    EXPECT_EQ(on_pipes.status, 0) << on_pipes.err;
    EXPECT_EQ(mask_clock(said), mask_clock(on_pipes.out));
}

// Started as root (FBB runs its PG programs as its own user, often root),
// bbshost becomes the site directory's owner before it touches the site:
// every file of the user's command, its own and its programs', belongs to
// that owner.
TEST(AsRoot, BbshostBecomesTheSitesOwner) {
    const Identity owner = unprivileged();
    SKIP_UNLESS_AVAILABLE(owner.drop, "root (only root can become another user)");
    TempDir site;
    build(site);
    hand_over(site.path());
    TempDir programs;
    ::chmod(programs.path().c_str(), 0755);
    for (const char* name : {"bbshost", "quelvan", "vorlen"})
        fs::copy_file(program_path(name), programs.file(name));
    RunResult run = run_program(programs.file("bbshost"),
                                {"pg", "--site", site.path(), "N0CALL-0", "1", "1696",
                                 "1", "DOOR", "GOTO", "TECH\r"},
                                "/");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, transcript({opened_reply("N0CALL", 1), {"TECH>"}}, "\n"));
    for (const char* name : {"doors/N0CALL.BAT", "N0CALL.LCK"}) {
        struct stat info {};
        ASSERT_EQ(::stat(site.file(name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_uid, owner.uid) << name;
        EXPECT_EQ(info.st_gid, owner.gid) << name;
    }
    // A site that root owns stays root's.
    TempDir root_site;
    build(root_site);
    RunResult as_root = run_program(programs.file("bbshost"),
                                    {"command", "--site", root_site.path(), "--call",
                                     "N0CALL", "DOOR", "GOTO", "TECH"},
                                    "/");
    EXPECT_EQ(as_root.status, 0) << as_root.err;
    struct stat info {};
    ASSERT_EQ(::stat(root_site.file("N0CALL.LCK").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
}

}  // namespace
}  // namespace quelvan::test
