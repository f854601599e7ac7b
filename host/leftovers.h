// Temporary files that a killed program left behind.
//
// A file rewritten whole (the door file, the read and listing state
// files) is first written to a temporary file of its own directory, named
// as common/temporary_names.h says (".NAME.quelvan-tmp.XXXXXX"), and then
// renamed over NAME. A program killed in between leaves that temporary
// file for good. While bbshost holds a user's lock no run of that user is
// in progress, so every such file of the user is a leftover.
#pragma once

#include <string>
#include <string_view>

#include "common/files.h"
#include "formats/site_files.h"

namespace quelvan::host {

// True when `name` (a bare name, any case) is the temporary file of a safe
// rewrite of one of `call`'s files in `folder` that hold only what the
// user's sessions left (formats::user_session_suffixes: the read and
// listing state files and the reply in the site directory, the door file
// in the door directory), the rule that dbfile doctor keeps too.
bool is_leftover_of(std::string_view name, const std::string& call,
                    formats::SiteFolder folder);

// The same for a file of either folder, the site or the door directory.
bool is_leftover_of(std::string_view name, const std::string& call);

// Removes `call`'s leftovers in the directory `prefix` ("" for the working
// directory), which is the site's `folder`. Never fails: a file that
// cannot be removed stays, and is named on the sysop's log.
void remove_leftovers(FileSystem& files, const std::string& prefix,
                      const std::string& call, formats::SiteFolder folder);

}  // namespace quelvan::host
