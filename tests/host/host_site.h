// A small site for the bbshost tests, and ways of running bbshost in it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/site_builder.h"

namespace quelvan::test::host_site {

// The site: one database TECH of four texts with its index file, a help
// file, the no-door text and both configuration files. The directories on
// disk are lower case while the configuration names them in upper case.
inline SiteBuilder site_files() {
    SiteBuilder site;
    site.quelvan_cfg({"N0BBS", "HELP/", "DOORS/", "20", "73 de N0BBS", "TECH DB/TECH/",
                      "1000", "EOF"})
        .vorlen_cfg(
            {"N0BBS", "doors\\", "TECH  Technical notes and antennas", "QUELVAN", "EOF"})
        .dir("doors")
        .file("help/KESOTECH.REP",
              crlf({"TECH database help", "Enter WHAT word to search"}))
        .file("VORLEN.TXT",
              crlf({"No database door is open.", "Enter DOOR I to see them."}))
        .index("db/tech/TECH", 0,
               {".000   SYSOP,         About this database",
                ".001   N0ABC,         Antenna tuner notes",
                ".002   N0DEF,         Power supply repair",
                ".003   N0ABC,         Dipole antenna for 40m"})
        .file("db/tech/TECH.000", crlf({"About text"}))
        .file("db/tech/TECH.001", crlf({"Tuner text", "second line"}))
        .file("db/tech/TECH.002", crlf({"Power text"}))
        .file("db/tech/TECH.003", crlf({"Dipole text"}))
        .newest("TECH", "3");
    return site;
}

inline void build(const TempDir& site) {
    site_files().lay_out(site);
}

// Replies as the programs write them for this site, without line ends.
inline const std::vector<std::string> tail = {"TECH 73 de N0BBS"};

inline std::vector<std::string> help_reply() {
    return {"TECH database help", "Enter WHAT word to search", "", "TECH 73 de N0BBS"};
}

inline std::vector<std::string> opened_reply(const std::string& call, int count) {
    std::string used = std::to_string(count);
    used.resize(4, ' ');
    return {"The TECH database door has been opened by " + call + "   ( " + used +
            " times)"};
}

inline std::vector<std::string> no_door_text() {
    return {"No database door is open.", "Enter DOOR I to see them."};
}

// bbshost's own lines.
inline std::string welcome(const std::string& call) {
    return "Welcome " + call + ". Enter DOOR ? for help, BYE to leave.";
}
inline std::string bye(const std::string& call) {
    return "73 " + call + ", goodbye.";
}
inline const std::vector<std::string> never_opened = {
    "You have no database door open.",
    "Enter DOOR I to see the databases, then DOOR GOTO name to open one."};

// A transcript: every line followed by `eol`.
inline std::string transcript(const std::vector<std::vector<std::string>>& parts,
                              std::string_view eol = "\r\n") {
    std::string text;
    for (const auto& part : parts) {
        for (const auto& line : part) {
            text += line;
            text += eol;
        }
    }
    return text;
}

inline RunResult bbshost(const TempDir& site, const std::vector<std::string>& args,
                         std::string_view input = "") {
    return run_program(program_path("bbshost"), args, site.path(), input);
}

inline RunResult session(const TempDir& site, std::string_view input,
                         std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"session", "--site", site.path()};
    args.insert(args.end(), extra.begin(), extra.end());
    return bbshost(site, args, input);
}

// The lines of a sysop's log without their times, each checked to start
// with an ISO 8601 local time and its offset from UTC; a line without one
// is kept whole, marked "NO TIME: ", so that a comparison shows it.
inline std::vector<std::string> log_events(const std::string& log) {
    static const std::regex stamp(
        "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2} ");
    std::vector<std::string> events;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch found;
        if (std::regex_search(line, found, stamp))
            events.push_back(line.substr(found.length(0)));
        else
            events.push_back("NO TIME: " + line);
    }
    return events;
}

// The log of a session of `call` that went well and ended by BYE.
inline std::vector<std::string> quiet_session(const std::string& call) {
    return {call + " bbshost: session started", call + " bbshost: session ended: BYE"};
}

// Runs vorlen directly, as bbshost would for "DOOR words".
inline void door_command(const TempDir& site, const std::string& call,
                         const std::string& words) {
    RunResult run =
        run_request("vorlen", "@" + call + " <" + call + "> *" + words, site.path());
    ASSERT_EQ(run.status, 0) << run.err;
    site.remove(call + ".OUT");
}

// Writes an executable script. bbshost starts it directly; the kernel
// reads its first line, no shell is asked to find or run it.
inline void write_script(const TempDir& dir, const std::string& name,
                         const std::string& body) {
    dir.write(name, "#!/bin/sh\n" + body);
    ::chmod(dir.file(name).c_str(), 0755);
}

// Puts `dir` in front of PATH for as long as the object lives.
class PathPrefix {
  public:
    explicit PathPrefix(const std::string& dir) {
        const char* old = std::getenv("PATH");
        old_ = old == nullptr ? "" : old;
        ::setenv("PATH", (dir + ":" + old_).c_str(), 1);
    }
    ~PathPrefix() { ::setenv("PATH", old_.c_str(), 1); }

  private:
    std::string old_;
};

// Runs bbshost with `input` on standard input, which is kept open (as a
// connection that stays up) until bbshost ends by itself. Should it not end
// within `bound` seconds, it is killed and the test fails.
inline RunResult run_with_open_input(const std::vector<std::string>& args,
                                     const std::string& cwd, std::string_view input,
                                     int bound = 60) {
    RunResult result;
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
        ADD_FAILURE() << "pipe failed";
        return result;
    }
    std::string program = program_path("bbshost");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);  // the test process may ignore it
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            ::close(fd);
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> argv = {program.data()};
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::signal(SIGPIPE, SIG_IGN);
    if (::write(in[1], input.data(), input.size()) !=
        static_cast<ssize_t>(input.size())) {
        ADD_FAILURE() << "could not write the input";
    }
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(bound);
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        if (std::chrono::steady_clock::now() > give_up) {
            ADD_FAILURE() << "bbshost did not end by itself";
            ::kill(pid, SIGKILL);
            break;
        }
        std::vector<pollfd> fds;
        if (out_open)
            fds.push_back({out[0], POLLIN, 0});
        if (err_open)
            fds.push_back({err[0], POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        for (const auto& p : fds) {
            if (p.revents == 0)
                continue;
            char buffer[4096];
            ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(p.fd);
                (p.fd == out[0] ? out_open : err_open) = false;
            } else {
                (p.fd == out[0] ? result.out : result.err).append(buffer, n);
            }
        }
    }
    if (out_open)
        ::close(out[0]);
    if (err_open)
        ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(in[1]);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace quelvan::test::host_site
