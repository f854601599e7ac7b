// A small site held in memory for the fuzz targets that run whole server
// requests: QUELVAN.CFG with the database TECH in "DB/", the door file of
// user U in "DOORS/", two index files, a few data files and LASTTECH.
#pragma once

#include <string>
#include <string_view>

#include "fakes/memory_files.h"

namespace quelvan::fuzz {

// The site's files; a target replaces one of them with its input.
void fill_site(fakes::MemoryFiles& files);

// Runs one server request on the files, with a fixed clock and a console
// that keeps nothing, and returns the exit status.
int run_request(fakes::MemoryFiles& files, std::string_view tail);

// Checks what every run must leave: a reply file whose line ends are all
// CR LF, every file the run wrote in CR LF lines, and state files that are
// whole (their owner lines first). `before` is the site before the run.
void check_site_after(fakes::MemoryFiles& files, const fakes::MemoryFiles& before,
                      int status);

}  // namespace quelvan::fuzz
