// The temporary files that a stopped dbfile run left of the files a
// command is about to write, removed by the command while it holds the
// lock that guards those files (see doctor_cleanup.h for which lock
// guards which file): no other run can be writing them then, whatever
// their age.
#pragma once

#include <set>
#include <string>

#include "common/env.h"

namespace quelvan::filer {

// Removes every regular file (never a link) in the directory `dir` (as
// the configuration gives it, "" the site directory) that is a temporary
// file of one of `targets` (upper-case bare names), with a line on the
// console for each.
void remove_own_leftovers(Env& env, const std::string& dir,
                          const std::set<std::string>& targets);

}  // namespace quelvan::filer
