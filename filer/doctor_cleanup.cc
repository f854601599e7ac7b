#include "filer/doctor_cleanup.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "common/clock.h"
#include "common/execution_error.h"
#include "common/files.h"
#include "common/temporary_names.h"
#include "common/text.h"
#include "filer/site_commands.h"
#include "filer/site_paths.h"
#include "formats/door_file.h"
#include "formats/help_files.h"
#include "formats/index_file.h"
#include "formats/lock_files.h"
#include "formats/newest_number.h"
#include "formats/quelvan_config.h"
#include "formats/site_files.h"
#include "formats/vorlen_config.h"

namespace quelvan::filer {

using namespace formats;

namespace {

constexpr std::int64_t kTemporaryAge = 3600;  // seconds
constexpr std::int64_t kDay = 86400;

// A regular file of a folder: its name as the folder holds it, its path
// on disk from the site directory, its modification time.
struct Entry {
    std::string name;
    std::string path;
    std::int64_t mtime = 0;
};

// The regular files of a real directory (as real_directory gives it), in
// ascending order of name; links and what is not a regular file are left
// out, so that nothing is ever removed through a link.
std::vector<Entry> regular_files(FileSystem& files, const std::string& dir) {
    std::vector<Entry> entries;
    std::vector<DirEntry> listed;
    if (files.list_directory(dir, listed) != 0)
        return entries;
    for (const auto& entry : listed) {
        std::string path = in_directory(dir, entry.name);
        FileInfo info;
        if (files.disk().stat(path, info, Links::NoFollow) == 0 &&
            info.kind == FileKind::Regular)
            entries.push_back({entry.name, path, info.modified});
    }
    return entries;
}

// True when the file is still the regular file that was looked at, with
// the same time: nobody has written it since.
bool unchanged(FileSystem& files, const Entry& entry) {
    FileInfo info;
    return files.disk().stat(entry.path, info, Links::NoFollow) == 0 &&
           info.kind == FileKind::Regular && info.modified == entry.mtime;
}

// A configured database and the real directory of its files.
struct ConfiguredDb {
    std::string name;
    std::string real_dir;
};

// The site as the clean-up sees it.
struct Layout {
    std::string door_dir;  // real, or "" when missing
    std::string text_dir;  // real, or "" when missing
    std::vector<ConfiguredDb> databases;
};

Layout layout_of(FileSystem& files, const SiteSettings& site) {
    Layout layout;
    layout.door_dir = real_directory(files, site.door.door_dir).value_or("");
    layout.text_dir = real_directory(files, site.server.text_dir).value_or("");
    for (const auto& section : site.server.sections) {
        std::string name = upper(trim_right(section.key));
        if (auto real = real_directory(files, section.dir))
            layout.databases.push_back({name, *real});
    }
    return layout;
}

// The call of a user's file named `upper_name` when it is the call and
// one of `suffixes` (".NXT"), else nothing.
std::optional<std::string> call_of(const std::string& upper_name,
                                   const std::vector<std::string>& suffixes) {
    for (const auto& suffix : suffixes) {
        if (upper_name.size() <= suffix.size() ||
            upper_name.compare(upper_name.size() - suffix.size(), suffix.size(),
                               suffix) != 0)
            continue;
        std::string call = upper_name.substr(0, upper_name.size() - suffix.size());
        if (is_plain_name(call) && call.find('.') == std::string::npos)
            return call;
    }
    return std::nullopt;
}

// The lock that a program holds while it rewrites a file.
struct Guard {
    std::string path;  // from the site directory
};

bool is_database_file(const ConfiguredDb& db, const std::string& upper_name) {
    Database files_of{"", db.name};
    if (files_of.data_number(upper_name))
        return true;
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (upper_name == files_of.index_name(digit))
            return true;
    }
    return false;
}

// The lock that guards `target` (upper case) in the real directory `dir`;
// nothing when no lock guards it.
std::optional<Guard> guard_of(const Layout& layout, const std::string& dir,
                              const std::string& target) {
    std::optional<std::string> user;
    if (dir == ".")
        user = call_of(target, user_session_suffixes(SiteFolder::Site));
    if (!user && dir == layout.door_dir)
        user = call_of(target, user_session_suffixes(SiteFolder::Door));
    if (user)
        return Guard{user_lock_file_name(*user)};
    for (const auto& db : layout.databases) {
        if ((dir == db.real_dir && is_database_file(db, target)) ||
            (dir == "." && target == newest_file_name(db.name)))
            return Guard{in_directory(db.real_dir, database_lock_file_name(db.name))};
    }
    if (dir == "." && (target == kQuelvanConfigFile || target == kVorlenConfigFile ||
                       newest_file_database(target).has_value()))
        return Guard{config_lock_file_name()};
    if (dir == layout.text_dir && is_database_text_name(target))
        return Guard{config_lock_file_name()};
    return std::nullopt;
}

// The lock of `path` taken without waiting, or why not. A lock file that
// is not there is held by nobody: it is made only when `make` says so.
struct Hold {
    TakenLock lock;
    bool busy = false;
    std::string problem;
};

Hold hold(FileSystem& files, const std::string& path, bool make) {
    Hold held;
    if (!make && files.info(path, Links::NoFollow).kind == FileKind::None)
        return held;
    held.lock = files.take_lock(path, LockWait::no_wait(), Links::NoFollow);
    if (held.lock)
        return held;
    if (held.lock.opened && held.lock.error == EWOULDBLOCK)
        held.busy = true;
    else if (held.lock.error == ENXIO)
        held.problem = "it is not a regular file";
    else if (held.lock.error == ELOOP)
        held.problem = "it is a symbolic link";
    else
        held.problem = std::strerror(held.lock.error);
    return held;
}

// The folders where a stopped run may have left a temporary file, each
// once however it is spelled.
std::vector<std::string> temporary_folders(const Layout& layout) {
    std::vector<std::string> dirs = {"."};
    for (const std::string& dir : {layout.door_dir, layout.text_dir})
        dirs.push_back(dir);
    for (const auto& db : layout.databases)
        dirs.push_back(db.real_dir);
    std::vector<std::string> once;
    for (const auto& dir : dirs) {
        if (!dir.empty() && std::find(once.begin(), once.end(), dir) == once.end())
            once.push_back(dir);
    }
    return once;
}

void clean_temporaries(Report& report, FileSystem& files, const Layout& layout,
                       std::int64_t now, CleanupMode mode) {
    for (const auto& dir : temporary_folders(layout)) {
        for (const auto& entry : regular_files(files, dir)) {
            auto target = replaced_by_temporary(entry.name);
            if (!target || now - entry.mtime < kTemporaryAge)
                continue;
            std::optional<Guard> guard = guard_of(layout, dir, upper(*target));
            if (!guard) {
                report.fault(entry.path +
                             " is a temporary file left by a run that stopped, of a file "
                             "that no lock guards; remove it by hand once no program "
                             "runs (rm '" +
                             entry.path + "')");
                continue;
            }
            Hold held = hold(files, guard->path, false);
            if (held.busy) {
                report.skipped(entry.path + ": a program is writing it (" + guard->path +
                               " is held)");
                continue;
            }
            if (!held.problem.empty()) {
                report.fault("cannot lock " + guard->path + ": " + held.problem + "; " +
                             entry.path + " was left as it is");
                continue;
            }
            if (!unchanged(files, entry))
                continue;  // written or replaced since: not left over
            switch (mode) {
                case CleanupMode::Report:
                    report.fault(
                        entry.path +
                        " is a temporary file left by a run that stopped; dbfile "
                        "doctor --fix removes it");
                    break;
                case CleanupMode::DryRun:
                    report.would("the leftover temporary file " + entry.path);
                    break;
                case CleanupMode::Fix:
                    if (int error = files.disk().unlink(entry.path))
                        report.fault("cannot remove " + entry.path + ": " +
                                     std::strerror(error));
                    else
                        report.fixed("removed the leftover temporary file " + entry.path);
                    break;
            }
        }
    }
}

// A user of the site and the files the user's sessions left.
struct User {
    std::optional<Entry> lock;  // CALL.LCK
    std::vector<Entry> files;   // door file, reply and state files
    bool door_file = false;     // a door file with the door manager's layout
};

std::map<std::string, User> find_users(FileSystem& files, const Layout& layout) {
    std::map<std::string, User> users;
    std::set<std::string> database_locks;
    for (const auto& db : layout.databases) {
        if (db.real_dir == ".")
            database_locks.insert(database_lock_file_name(db.name));
    }
    const std::vector<std::string> site_suffixes =
        user_session_suffixes(SiteFolder::Site);
    for (const auto& entry : regular_files(files, ".")) {
        const std::string name = upper(entry.name);
        if (auto call = call_of_user_lock(name)) {
            if (!database_locks.count(name))
                users[*call].lock = entry;
        } else if (auto call = call_of(name, site_suffixes)) {
            users[*call].files.push_back(entry);
        }
    }
    if (layout.door_dir.empty())
        return users;
    const std::vector<std::string> door_suffixes =
        user_session_suffixes(SiteFolder::Door);
    for (const auto& entry : regular_files(files, layout.door_dir)) {
        auto call = call_of(upper(entry.name), door_suffixes);
        if (!call)
            continue;
        bool door_file = false;
        try {
            auto in = files.open_input_no_link(entry.path);
            door_file = has_door_file_layout(lines_of(*in));
        } catch (const ExecutionError&) {
            // Unreadable: nothing shows it is a user's.
        }
        if (!door_file)
            continue;  // a batch file of the sysop's
        users[*call].files.push_back(entry);
        users[*call].door_file = true;
    }
    return users;
}

void clean_users(Report& report, FileSystem& files, const Layout& layout,
                 std::int64_t now, long days, CleanupMode mode) {
    for (auto& [call, user] : find_users(files, layout)) {
        if (!user.lock && !user.door_file)
            continue;  // files that only look like a user's
        std::vector<Entry> all = user.files;
        if (user.lock)
            all.push_back(*user.lock);
        std::sort(all.begin(), all.end(),
                  [](const Entry& a, const Entry& b) { return a.path < b.path; });
        std::int64_t seen = 0;
        std::string names;
        for (const auto& entry : all) {
            seen = std::max(seen, entry.mtime);
            names += (names.empty() ? "" : ", ") + entry.path;
        }
        long away = static_cast<long>((now - seen) / kDay);
        if (away < days)
            continue;
        if (mode == CleanupMode::Report) {
            report.fault(cat("the user ", call, " has not been seen for ", away,
                             " days; dbfile doctor --fix removes ", names));
            continue;
        }
        // Under the user's lock (when bbshost ever made one), nothing of
        // the user's may have changed since the look above.
        const std::string lock_path =
            user.lock ? user.lock->path : user_lock_file_name(call);
        Hold held = hold(files, lock_path, false);
        if (held.busy) {
            report.skipped(cat("the user ", call, " is busy (", lock_path,
                               " is held); nothing of theirs was removed"));
            continue;
        }
        if (!held.problem.empty()) {
            report.fault(cat("cannot lock ", lock_path, ": ", held.problem,
                             "; the files of ", call, " were left as they are"));
            continue;
        }
        bool same = std::all_of(all.begin(), all.end(), [&](const Entry& entry) {
            return unchanged(files, entry);
        });
        if (!user.lock && files.info(lock_path, Links::NoFollow).kind != FileKind::None)
            same = false;  // bbshost began a command of the user's
        if (!same) {
            report.skipped(cat("the user ", call,
                               " was active while doctor looked; nothing of theirs was "
                               "removed"));
            continue;
        }
        if (mode == CleanupMode::DryRun) {
            report.would(
                cat("the files of ", call, ", not seen for ", away, " days: ", names));
            continue;
        }
        // The lock file last, while it is held.
        std::string failed;
        for (const auto& entry : user.files) {
            if (int error = files.disk().unlink(entry.path))
                failed = entry.path + ": " + std::strerror(error);
        }
        if (failed.empty() && user.lock) {
            if (int error = files.disk().unlink(user.lock->path))
                failed = user.lock->path + ": " + std::strerror(error);
        }
        if (!failed.empty())
            report.fault(cat("cannot remove the files of ", call, ": ", failed));
        else
            report.fixed(cat("removed the files of ", call, ", not seen for ", away,
                             " days: ", names));
    }
}

}  // namespace

void clean_up_site(Report& report, Env& env, const SiteSettings& site, long days,
                   CleanupMode mode) {
    const std::int64_t now = seconds_since_epoch(env.clock.now());
    Layout layout = layout_of(env.files, site);
    clean_temporaries(report, env.files, layout, now, mode);
    clean_users(report, env.files, layout, now, days, mode);
}

}  // namespace quelvan::filer
