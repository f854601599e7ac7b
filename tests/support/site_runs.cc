#include "support/site_runs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "common/env.h"
#include "door/door_manager.h"
#include "server/server.h"

namespace quelvan::test {

Program program_named(std::string_view name) {
    if (name == "vorlen")
        return Program::vorlen;
    if (name != "quelvan")
        ADD_FAILURE() << "no in-process entry point for " << name;
    return Program::quelvan;
}

InProcessRun run_in_process(Program program, std::string_view tail, FileSystem& files,
                            LocalTime at) {
    FixedClock clock(at);
    RecordingConsole console;
    Env env{files, clock, console};
    InProcessRun run;
    run.status = program == Program::vorlen ? door::run_door_manager(tail, env)
                                            : server::run_server(tail, env);
    run.console = console.lines;
    run.bells = console.bells;
    return run;
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& dir) {
    char* here = ::getcwd(nullptr, 0);
    if (here != nullptr) {
        old_ = here;
        std::free(here);
    }
    if (::chdir(dir.c_str()) != 0)
        ADD_FAILURE() << "cannot enter " << dir;
}

ScopedCurrentDir::~ScopedCurrentDir() {
    if (!old_.empty() && ::chdir(old_.c_str()) != 0)
        ADD_FAILURE() << "cannot go back to " << old_;
}

InProcessSite::InProcessSite(const SiteBuilder& site) {
    site.lay_out(dir_);
}

InProcessRun InProcessSite::run(Program program, std::string_view tail, LocalTime at) {
    ScopedCurrentDir here(dir_.path());
    auto files = make_posix_file_system();
    return run_in_process(program, tail, *files, at);
}

std::optional<std::string> InProcessSite::read(std::string_view path) const {
    if (!dir_.exists(path))
        return std::nullopt;
    return slurp(dir_.file(path));
}

void InProcessSite::write(std::string_view path, std::string_view bytes) const {
    dir_.write(path, bytes);
}

void InProcessSite::remove(std::string_view path) const {
    dir_.remove(path);
}

FileMap InProcessSite::files() const {
    return snapshot_of(dir_.path());
}

}  // namespace quelvan::test
