// dbfile run in this process, on a site held in memory (the real DOS file
// system over a MemoryDisk, see tests/fakes/memory_files.h), with a fixed
// clock and a recording console; what a run gives reads as what a run of
// the built program gives (RunResult: the exit status, standard output,
// standard error). A test of what dbfile does to a site runs here; what
// only a real process shows (the built program's exit status, the names
// on a real disk, locks between processes, sockets and devices, a
// terminal) runs the program on a FilerSite or SysopSite.
//
// Every write to the disk (a run's, or MemorySysopSite::write) stamps the
// file with the time of the runs' clock, so that doctor sees the site's
// files as fresh unless a test ages them (MemorySysopSite::age).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/env.h"
#include "common/text.h"
#include "fakes/memory_files.h"
#include "filer/filer.h"
#include "filer/filer_site.h"
#include "formats/door_file.h"
#include "formats/lock_files.h"
#include "support/site_runs.h"

namespace quelvan::test {

// The time of the runs' clock, in the seconds that file times are given in.
inline std::int64_t test_seconds() {
    return seconds_since_epoch(kTestTime);
}

// How the console of an in-process run looks to dbfile.
struct FilerConsole {
    std::string input;                 // its standard input
    bool console_is_terminal = false;  // standard error is a terminal
    // QUELVAN_SITE as the run's environment holds it (unset when none).
    std::optional<std::string> site_variable;
};

// A console whose standard input is `input`, not a terminal.
inline FilerConsole typed(std::string_view input) {
    FilerConsole how;
    how.input = std::string(input);
    return how;
}

// One run of dbfile on `files`, from their working directory.
inline RunResult run_filer_in_process(const std::vector<std::string>& args,
                                      FileSystem& files, const FilerConsole& how = {}) {
    FixedClock clock(kTestTime);
    RecordingConsole console;
    console.input = how.input;
    console.console_terminal = how.console_is_terminal;
    Env env{files, clock, console};
    RunResult run;
    // A run enters its site directory, and a process's working directory
    // ends with it: the memory disk's goes back to where it was.
    auto* memory = dynamic_cast<fakes::MemoryDisk*>(&files.disk());
    const std::string started = memory ? memory->working_directory() : "";
    run.status = filer::run_filer(args, env, how.site_variable);
    if (memory && memory->working_directory() != started) {
        std::string back;
        for (char c : memory->working_directory() + "/")
            back += c == '/' ? "../" : "";
        EXPECT_EQ(memory->chdir(back + started), 0);
    }
    run.out = console.output;
    run.err = console.errors;
    return run;
}

// Every stored path under `prefix` ("db/tech" takes "db/tech/..." and
// "db/tech" itself) gone, as by rm -r.
inline void remove_tree(fakes::MemoryFiles& files, const std::string& prefix) {
    auto under = [&](const std::string& path) {
        return path == prefix || path.rfind(prefix + "/", 0) == 0;
    };
    for (auto* names : {&files.files, &files.links}) {
        for (auto at = names->begin(); at != names->end();)
            at = under(at->first) ? names->erase(at) : std::next(at);
    }
    for (auto* names : {&files.dirs, &files.others}) {
        for (auto at = names->begin(); at != names->end();)
            at = under(*at) ? names->erase(at) : std::next(at);
    }
}

// The site of filer_site (filer_site.h) in memory.
class MemoryFilerSite {
  public:
    explicit MemoryFilerSite(std::string_view tech_capacity = "1000",
                             std::string_view wx_capacity = "500")
        : site(filer_site(tech_capacity, wx_capacity)), dir(site) {
        site.file_system().now = test_seconds();
    }

    RunResult dbfile(const std::vector<std::string>& args, std::string_view input = "") {
        return run_filer_in_process(args, site.file_system(), typed(input));
    }

    RunResult add(std::string_view db, std::string_view from, std::string_view subject,
                  std::string_view text) {
        return dbfile({"add", std::string(db), "--from", std::string(from), "--subject",
                       std::string(subject)},
                      text);
    }

    fakes::MemoryFiles& disk() { return site.file_system(); }

    // Asks the server a TECH command as USER1, in this process, and gives
    // the reply file.
    std::string ask(std::string_view command) {
        InProcessRun run = site.quelvan("!TECH @USER1 <USER1> *" + std::string(command));
        EXPECT_EQ(run.status, 0);
        return site.read("USER1.OUT").value_or("");
    }

    // The site's content, as snapshot() gives it for a site on disk.
    std::map<std::string, std::string> files() const { return contents_of(site.files()); }

    InProcessSite site;
    MemoryDir dir;
};

// A site made in memory the way a sysop makes one: dbfile init site, in a
// directory that also holds what the sysop imports from (top), then every
// run in the site. The user N0CALL's commands run the door manager and the
// server in this process, as bbshost runs them (command()).
class MemorySysopSite {
  public:
    MemorySysopSite() : space(SiteBuilder()), top(space) {
        disk().now = test_seconds();
        RunResult run = run_filer_in_process({"init", "site", "--name", "N0BBS"},
                                             space.file_system());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(disk().chdir("site"), 0);
    }

    RunResult dbfile(const std::vector<std::string>& args, std::string_view input = "") {
        return run_filer_in_process(args, disk(), typed(input));
    }

    RunResult create(const std::string& name, const std::string& description) {
        return dbfile({"create", name, "--description", description});
    }

    RunResult add(const std::string& db, const std::string& subject,
                  std::string_view text) {
        return dbfile({"add", db, "--from", "N0ABC", "--subject", subject}, text);
    }

    // One command of the user N0CALL as bbshost gives it: bbshost takes
    // the user's lock (N0CALL.LCK) and marks the user active on it, then
    // DOOR words go to the door manager, the others to the server of the
    // database that the user's door file opens, and bbshost takes the
    // reply file away once it is sent.
    void command(const std::vector<std::string>& words) {
        EXPECT_EQ(formats::mark_user_active(disk(), "N0CALL"), 0);
        std::string tail;
        for (std::size_t i = words[0] == "DOOR" ? 1 : 0; i < words.size(); ++i)
            tail += (tail.empty() ? "" : " ") + words[i];
        if (words[0] == "DOOR") {
            run_in_process(Program::vorlen, "@N0CALL <N0CALL> *" + tail, disk());
        } else {
            std::string db =
                formats::goto_target(FileSystem::split_lines(read("doors/N0CALL.BAT")));
            run_in_process(Program::quelvan,
                           "!" + pad_right(db, 4) + " @N0CALL <N0CALL> *" + tail, disk());
        }
        disk().files.erase("site/N0CALL.OUT");
    }

    // The files of the site, by their paths in it.
    std::string read(std::string_view name) const {
        return top.read("site/" + std::string(name));
    }
    // Written now, by the runs' clock, as a run would write it.
    void write(std::string_view name, std::string_view bytes) {
        const std::string key = "site/" + std::string(name);
        top.write(key, bytes);
        disk().times[key] = test_seconds();
    }
    bool exists(std::string_view name) const {
        return top.exists("site/" + std::string(name));
    }
    void remove_all(std::string_view name) {
        remove_tree(disk(), "site/" + std::string(name));
    }
    // A file made older by `seconds` than the runs' clock.
    void age(std::string_view name, std::int64_t seconds) {
        std::string key = "site/" + std::string(name);
        EXPECT_TRUE(disk().files.count(key)) << key;
        disk().times[key] = test_seconds() - seconds;
    }

    // The site's content, as snapshot() gives it for a site on disk.
    std::map<std::string, std::string> snapshot() const {
        FileMap site;
        for (const auto& [path, bytes] : space.files()) {
            if (path.rfind("site/", 0) == 0)
                site[path.substr(5)] = bytes;
        }
        return contents_of(site);
    }

    fakes::MemoryFiles& disk() { return space.file_system(); }

    InProcessSite space;  // the site and what stands beside it
    MemoryDir top;
};

}  // namespace quelvan::test
