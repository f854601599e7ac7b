// The commands of dbfile that set up and keep a site: init, create,
// remove-database, remove, replace, list and doctor. Each refusal names the path as the
// sysop wrote it and says what to do; nothing is changed when one is
// refused.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "filer/filer.h"
#include "filer/options.h"

namespace quelvan {
class ExecutionError;
class FileSystem;
}  // namespace quelvan

namespace quelvan::filer {

// The parts written one after the other, as a stream would write them.
template <typename... Parts>
std::string cat(const Parts&... parts) {
    std::ostringstream text;
    (text << ... << parts);
    return text.str();
}

// The commands, each given the words and flags read for it (run_filer
// reads them by the table of filer/options.cc).
int init_site(const Args& args, Env& env);
int create_database(const Args& args, Env& env);
int remove_text(const Args& args, Env& env);
int replace_text(const Args& args, Env& env);
int list_texts(const Args& args, Env& env);
int doctor_site(const Args& args, Env& env);
int remove_database(const Args& args, Env& env);

// How every dbfile command refuses a change: writes each problem as a line
// of its own and "nothing was changed"; returns the exit status of a
// refusal.
int refuse_change(Env& env, const std::vector<std::string>& problems);

// A failure as dbfile tells it: "Disk full (error 61)"; and the same
// followed by " at " and the path of the file opened last as it stands on
// disk (not as the configuration spells it), when a file was opened.
std::string failure_text(const ExecutionError& failure);
std::string failure_text_at(const ExecutionError& failure, FileSystem& files);

}  // namespace quelvan::filer
