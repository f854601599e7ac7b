/*
 * Runs the two programs' entry points inside the test process, on files held in memory.
 * InProcessSite is filled from a SiteBuilder and keeps its files between runs, so a later run sees
 * what an earlier one wrote. MemoryDir offers operations like those of TempDir on top of such a
 * site, and lay_out copies the site to a real directory.
 */
#include "support/site_runs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "common/env.h"
#include "door/door_manager.h"
#include "server/server.h"

namespace quelvan::test {

Program program_named(std::string_view name) {
    if (name == "vorlen")
        return Program::vorlen;
    // An unknown name fails the test but still returns a value, so the caller goes on with
    // quelvan.
    if (name != "quelvan")
        ADD_FAILURE() << "no in-process entry point for " << name;
    return Program::quelvan;
}

InProcessRun run_in_process(Program program, std::string_view tail, FileSystem& files,
                            LocalTime at) {
    FixedClock clock(at);
    // Clock and console are new for each run, so the lines and bells returned belong to that run
    // alone.
    RecordingConsole console;
    Env env{files, clock, console};
    InProcessRun run;
    run.status = program == Program::vorlen ? door::run_door_manager(tail, env)
                                            : server::run_server(tail, env);
    run.console = console.lines;
    run.bells = console.bells;
    return run;
}

InProcessSite::InProcessSite(const SiteBuilder& site) {
    site.put_into(files_);
}

InProcessRun InProcessSite::run(Program program, std::string_view tail, LocalTime at) {
    return run_in_process(program, tail, files_, at);
}

// Nullopt means no such file, which keeps it apart from an empty one.
std::optional<std::string> InProcessSite::read(std::string_view path) const {
    auto found = files_.files.find(std::string(path));
    if (found == files_.files.end())
        return std::nullopt;
    return found->second;
}

void InProcessSite::write(std::string_view path, std::string_view bytes) {
    files_.files[std::string(path)] = std::string(bytes);
}

void InProcessSite::remove(std::string_view path) {
    files_.files.erase(std::string(path));
}

FileMap InProcessSite::files() const {
    FileMap all(files_.files.begin(), files_.files.end());
    for (const auto& dir : files_.dirs) {
        bool holds = false;
        for (const auto& [path, bytes] : files_.files)
            holds = holds || path.rfind(dir + "/", 0) == 0;
        if (!holds)
            all[dir + "/"] = "";
    }
    return all;
}

void InProcessSite::lay_out(const TempDir& root) const {
    SiteBuilder site;
    // files() marks empty directories with a closing slash, which SiteBuilder::lay_out turns into
    // real directories.
    for (const auto& [path, bytes] : files())
        site.file(path, bytes);
    site.lay_out(root);
}

std::string MemoryDir::read(std::string_view path) const {
    auto bytes = site_.read(path);
    if (!bytes) {
        ADD_FAILURE() << "missing file " << path;
        return "";
    }
    return *bytes;
}

bool MemoryDir::exists(std::string_view path) const {
    const std::string name(path);
    // The last test finds directories known only through their contents, such as "db" when just
    // "db/TECH0.IDX" is stored.
    return site_.exists(name) || site_.file_system().dirs.count(name) != 0 ||
           !list(name).empty();
}

void MemoryDir::mkdir(std::string_view path) const {
    site_.file_system().dirs.insert(std::string(path));
}

void MemoryDir::remove(std::string_view path) const {
    // Files below a removed directory stay, and through them it still exists.
    site_.remove(path);
    site_.file_system().dirs.erase(std::string(path));
}

std::vector<std::string> MemoryDir::list(std::string_view dir) const {
    const std::string prefix = dir.empty() ? "" : std::string(dir) + "/";
    std::set<std::string> names;
    for (const auto& [path, bytes] : site_.files()) {
        const std::string entry =
            path.back() == '/' ? path.substr(0, path.size() - 1) : path;
        if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = entry.substr(prefix.size());
        // Keeps the first step only: for "db", "db/a/X" and "db/a/Y" both give "a", which the set
        // holds once and in order.
        names.insert(rest.substr(0, rest.find('/')));
    }
    return {names.begin(), names.end()};
}

}  // namespace quelvan::test
