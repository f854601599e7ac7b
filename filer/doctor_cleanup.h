// What dbfile doctor may remove from a site, and only that: the leftover
// temporary files of the programs' safe rewrites, and the files of users
// not seen for long. Each is found first, then looked at again under the
// lock that guards it, and only then removed (--fix), listed (--dry-run)
// or named as a fault.
//
// A temporary file is one the file layer made (common/temporary_names:
// ".FILE.quelvan-tmp.XXXXXX"), a regular file (never a link, never what a
// link leads to), an hour old or more, and it is removed only while no
// program holds the lock that guards the file it replaces:
//   - a user's door file (door directory) and reply and state files (site
//     directory): the user's lock, CALL.LCK, which bbshost holds while it
//     runs a command of the user;
//   - a database's data and index files and its newest-number file: the
//     database's lock, NAME.LCK in its directory, which dbfile holds while
//     it changes the database (a slow add keeps its temporary file this way);
//   - QUELVAN.CFG, VORLEN.CFG, the newest-number file of a database not
//     configured, and the help and trailer files of the text directory:
//     the configuration lock, QUELVAN.CFG.LCK, which dbfile holds while it
//     creates or removes a database.
// A temporary file of any other file is named, never removed.
//
// A user is a call sign that has a lock file in the site directory
// (CALL.LCK) or a door file with the door manager's layout
// (formats::has_door_file_layout); a file that merely ends in ".BAT" or
// ".OUT" makes no user. The user's files are the lock file, the door file
// (when it has that layout), the reply and state files. The user was last
// seen at the newest of their times: bbshost marks every command on the
// lock file (formats::mark_user_active), so a user who only reads is seen.
// A user not seen for `days` days is removed whole, the lock file last,
// while doctor holds that lock (taken without waiting: a busy user is
// skipped and named), and only when no time has changed since doctor
// looked.
#pragma once

#include "filer/doctor_report.h"
#include "filer/site_settings.h"

namespace quelvan::filer {

void clean_up_site(Report& report, Env& env, const SiteSettings& site, long days,
                   CleanupMode mode);

}  // namespace quelvan::filer
