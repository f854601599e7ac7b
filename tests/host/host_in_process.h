// bbshost run in the test's own process: run_bbshost with the test's
// command line, on a site held in memory (the real DOS file layer over a
// MemoryDisk), with programs that run in this process too, and the user's
// connection on pipes that the test holds. What bbshost sends is the
// run's output, the sysop's log (bbshost's own lines and the programs'
// console) its log: the same bytes a real run gives on standard output and
// standard error.
//
// The site stands at /site of the disk in memory, and every run starts
// there, as a real run started in the site directory would. quelvan and
// vorlen are the real server and door manager, run through their entry
// points; a test adds programs of its own (what a script on PATH does in
// a real run) and programs that stand for one that runs past its time
// limit or is killed.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/dos_files.h"
#include "common/exit_status.h"
#include "common/text.h"
#include "fakes/memory_files.h"
#include "host/app.h"
#include "host/fd_io.h"
#include "host/programs.h"
#include "host_site.h"
#include "support/site_builder.h"
#include "support/site_runs.h"

namespace quelvan::test::host_site {

// What a program of the test is given: the one argument line bbshost
// passes (its arguments as they would reach argv[1...]), the site's files
// as a run of its own would see them, and its console (the sysop's log in
// a session, standard error in run-door mode) and standard output.
struct FakeRun {
    const std::vector<std::string>& args;
    FileSystem& files;
    std::function<void(std::string_view)> console;  // a whole line, line end added
    std::function<void(std::string_view)> out;
    // The first argument split into words as a shell splits `set -- $1`.
    std::vector<std::string> words() const {
        std::vector<std::string> all;
        for (const auto& arg : args)
            for (const auto& word : split_words(arg))
                all.push_back(word);
        return all;
    }
    static std::vector<std::string> split_words(std::string_view text) {
        std::vector<std::string> words;
        std::string word;
        for (char c : text) {
            if (c == ' ' || c == '\t' || c == '\n') {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty())
            words.push_back(word);
        return words;
    }
    // Writes a whole file in the working directory.
    void write(const std::string& path, std::string_view bytes) const {
        auto file = files.open_output(path, WriteMode::Truncate);
        file->write(bytes);
        file->close();
    }
};

// What a program of the test does; its ChildResult is what run_child
// would have handed back (see exited, timed_out, killed).
using FakeProgram = std::function<host::ChildResult(const FakeRun&)>;

inline host::ChildResult exited(int status) {
    host::ChildResult result;
    result.status = status;
    return result;
}
// A program that was still running at its time limit and was stopped.
inline host::ChildResult timed_out() {
    host::ChildResult result;
    result.status = exit_status::timed_out;
    result.timed_out = true;
    return result;
}
// A program that ended by a signal.
inline host::ChildResult killed(int signal_number) {
    return exited(128 + signal_number);
}

// The programs bbshost finds and runs, all in this process, on `disk`.
class FakePrograms : public host::Programs {
  public:
    explicit FakePrograms(fakes::MemoryDisk& disk) : disk_(disk) {
        add("quelvan", [](const FakeRun& run) { return real(Program::quelvan, run); });
        add("vorlen", [](const FakeRun& run) { return real(Program::vorlen, run); });
    }

    // A program called `name` (found without regard to case, as a bare
    // name in the directories would be).
    void add(const std::string& name, FakeProgram program) {
        programs_[upper(name)] = std::move(program);
    }
    // Takes a program away: it is then not found.
    void remove(const std::string& name) { programs_.erase(upper(name)); }

    std::optional<std::string> find(std::string_view name) override {
        if (programs_.count(upper(name)) == 0)
            return std::nullopt;
        return "/bin/" + upper(name);
    }

    host::ChildResult run(const std::string& path, const std::vector<std::string>& args,
                          const host::ChildOutput& output, double time_limit) override {
        time_limits.push_back(time_limit);
        started.push_back(path.substr(path.rfind('/') + 1));
        // A run of its own sees the files as a new process does: a file
        // system that remembers its look-ups for this run only.
        DosFileSystem files(disk_, DosFileSystem::Lookups::RememberForRun);
        FakeRun run{
            args, files,
            [&](std::string_view line) {
                host::write_output(output.err_fd, std::string(line) + "\n");
            },
            [&](std::string_view bytes) { host::write_output(output.out_fd, bytes); }};
        return programs_.at(started.back())(run);
    }

    // The programs started, by their upper-case names, in order, and the
    // time limit each was given.
    std::vector<std::string> started;
    std::vector<double> time_limits;

  private:
    // The server or the door manager, as its own main would run it on the
    // one argument line.
    static host::ChildResult real(Program program, const FakeRun& run) {
        std::string tail;
        for (const auto& arg : run.args)
            tail += (tail.empty() ? "" : " ") + arg;
        InProcessRun done = run_in_process(program, tail, run.files);
        for (const auto& line : done.console)
            run.console(line);
        return exited(done.status);
    }

    fakes::MemoryDisk& disk_;
    std::map<std::string, FakeProgram> programs_;
};

// How a run treats the connection.
struct Connect {
    // Keeps the input open until bbshost ends by itself, as a connection
    // that stays up; else it is closed after the input, a user who hangs
    // up.
    bool keep_open = false;
    // Reads nothing of what bbshost sends until it has ended, as a user
    // who has stopped reading; what was sent is read afterwards.
    bool stop_reading = false;
};

// A site in memory for runs of bbshost in this process, with the calls a
// TempDir offers (names relative to the site).
class HostSite {
  public:
    explicit HostSite(const SiteBuilder& site = site_files()) : programs(disk) {
        disk.dirs.insert(root);
        for (const auto& [path, bytes] : site.files()) {
            if (!path.empty() && path.back() == '/')
                disk.dirs.insert(file(path.substr(0, path.size() - 1)));
            else
                disk.files[file(path)] = bytes;
        }
    }
    HostSite(const HostSite&) = delete;
    HostSite& operator=(const HostSite&) = delete;

    const std::string& path() const { return root; }
    std::string file(std::string_view name) const {
        return root + "/" + std::string(name);
    }
    void write(std::string_view name, std::string_view bytes) {
        disk.files[file(name)] = std::string(bytes);
    }
    // The file's bytes; fails the test when it is missing.
    std::string read(std::string_view name) const {
        auto found = disk.files.find(file(name));
        if (found == disk.files.end()) {
            ADD_FAILURE() << "missing file " << name;
            return "";
        }
        return found->second;
    }
    bool exists(std::string_view name) {
        FileInfo info;
        return disk.stat(file(name), info, Links::NoFollow) == 0;
    }
    void mkdir(std::string_view name) { disk.dirs.insert(file(name)); }
    void remove(std::string_view name) {
        disk.files.erase(file(name));
        disk.dirs.erase(file(name));
    }
    // A FIFO at `name`.
    void fifo(std::string_view name) { disk.others.insert(file(name)); }
    // Bare names of the entries of a directory of the site ("" for the
    // site itself), sorted.
    std::vector<std::string> list(std::string_view dir = "") {
        std::vector<std::string> names;
        disk.list(dir.empty() ? root : file(dir),
                  [&](const std::string& name, FileKind) { names.push_back(name); });
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs bbshost with `args` and `input` on its connection.
    RunResult run(const std::vector<std::string>& args, std::string_view input = "",
                  Connect connect = {}) {
        RunResult result;
        ::signal(SIGPIPE, SIG_IGN);  // a write to a pipe bbshost has closed fails
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return result;
        }
        // The input, from a thread of its own, so that no input is too
        // long for the pipe.
        std::thread writer([&] {
            std::size_t done = 0;
            while (done < input.size()) {
                ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            if (!connect.keep_open)
                ::close(in[1]);
        });
        std::thread reader;
        if (!connect.stop_reading)
            reader = std::thread([&] { result.out = read_all(out[0]); });

        // The log goes to the run's err until bbshost sends it to a log
        // file, which then lies on the disk in memory.
        std::string log_file;
        host::set_log_sink([&](std::string_view bytes) {
            if (log_file.empty())
                result.err.append(bytes);
            else
                disk.files[log_file] += std::string(bytes);
        });
        host::set_log_file_opener([&](const std::string& file) {
            log_file = file.rfind('/', 0) == 0 ? file : this->file(file);
        });
        disk.chdir(root);
        host::HostEnv env;
        env.program_name = program_name;
        env.site_variable = site_variable;
        env.files = [this] {
            return std::make_unique<DosFileSystem>(
                static_cast<Disk&>(disk), DosFileSystem::Lookups::RememberForRun);
        };
        env.programs = &programs;
        env.in_fd = in[0];
        env.out_fd = out[1];
        result.status = host::run_bbshost(args, env);
        host::set_log_sink({});
        host::set_log_file_opener({});
        host::set_log_callsign("");

        ::close(in[0]);
        writer.join();
        ::close(out[1]);
        if (reader.joinable())
            reader.join();
        else
            result.out = read_all(out[0]);
        ::close(out[0]);
        if (connect.keep_open)
            ::close(in[1]);
        return result;
    }

    // Runs vorlen on its own for "DOOR words" of `call`, as bbshost would,
    // and takes its reply away.
    void door_command(const std::string& call, const std::string& words) {
        disk.chdir(root);
        DosFileSystem files(disk, DosFileSystem::Lookups::RememberForRun);
        InProcessRun run = run_in_process(
            Program::vorlen, "@" + call + " <" + call + "> *" + words, files);
        EXPECT_EQ(run.status, 0);
        remove(call + ".OUT");
    }

    const std::string root = "/site";
    fakes::MemoryFiles disk;
    FakePrograms programs;
    // The name bbshost is started under (argv[0]), and QUELVAN_SITE.
    std::string program_name = "bbshost";
    std::optional<std::string> site_variable;

  private:
    static std::string read_all(int fd) {
        std::string text;
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return text;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
};

// The calls of host_site.h, on a site in memory.
inline RunResult bbshost(HostSite& site, const std::vector<std::string>& args,
                         std::string_view input = "") {
    return site.run(args, input);
}

inline RunResult session(HostSite& site, std::string_view input,
                         std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"session", "--site", site.path()};
    args.insert(args.end(), extra.begin(), extra.end());
    return site.run(args, input);
}

inline void door_command(HostSite& site, const std::string& call,
                         const std::string& words) {
    site.door_command(call, words);
}

inline RunResult run_with_open_input(HostSite& site, const std::vector<std::string>& args,
                                     std::string_view input) {
    Connect open;
    open.keep_open = true;
    return site.run(args, input, open);
}

}  // namespace quelvan::test::host_site
