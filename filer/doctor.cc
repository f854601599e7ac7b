// dbfile doctor: the whole site checked, each fault said in plain words
// with how to mend it; --fix removes leftover temporary files and the
// files of users not seen for --days days. The checks change nothing;
// what --fix would remove is found first (find_temporaries,
// find_away_users) and then removed, or named as a fault (clean_up). The
// age of a file is told by the run's clock.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>

#include "common/clock.h"
#include "common/files.h"
#include "common/temporary_names.h"
#include "common/text.h"
#include "filer/check.h"
#include "filer/database.h"
#include "filer/site_commands.h"
#include "filer/site_paths.h"
#include "filer/site_settings.h"
#include "formats/help_files.h"
#include "formats/quelvan_config.h"
#include "formats/site_files.h"
#include "formats/vorlen_config.h"

namespace quelvan::filer {

using namespace formats;

namespace {

constexpr long kTemporaryAge = 3600;  // seconds
constexpr long kDefaultDays = 90;

struct Report {
    Env& env;
    std::size_t faults = 0;

    void fault(const std::string& text) {
        env.console.out(cat("fault: ", text, "\n"));
        ++faults;
    }
    void fixed(const std::string& text) { env.console.out(cat("fixed: ", text, "\n")); }
};

struct Entry {
    std::string name;  // as the directory holds it
    std::string path;
    std::int64_t mtime = 0;
};

// The regular files of a real directory (as real_directory gives it), in
// ascending order of name.
std::vector<Entry> regular_files(FileSystem& files, const std::string& dir) {
    std::vector<Entry> entries;
    std::vector<DirEntry> listed;
    if (files.list_directory(dir, listed) != 0)
        return entries;
    for (const auto& entry : listed) {
        std::string path = dir == "." ? entry.name : dir + "/" + entry.name;
        FileInfo info;
        if (files.disk().stat(path, info, Links::NoFollow) == 0 &&
            info.kind == FileKind::Regular)
            entries.push_back({entry.name, path, info.modified});
    }
    return entries;
}

// A temporary file of a safe rewrite, left by a run that stopped.
bool is_temporary(const std::string& name) {
    return replaced_by_temporary(name).has_value();
}

// True when the name field runs into what follows it: a blank inside the
// four characters with something after it ("WX W").
bool name_runs_on(const std::string& field) {
    std::string trimmed(trim_right(field));
    return trimmed.find(' ') != std::string::npos;
}

void check_directory(Report& report, FileSystem& files, const std::string& written,
                     const std::string& what, bool must_write) {
    std::string named = written.empty() ? what : what + " " + written;
    std::optional<std::string> real = real_directory(files, written);
    if (!real) {
        report.fault(named + " does not exist; create it (mkdir -p " +
                     plain_prefix(written) + ")");
    } else if (must_write && !files.may_write_into(*real)) {
        report.fault("the programs cannot write in " + named +
                     "; give the user that runs them write access (chown or chmod), and "
                     "run dbfile doctor as that user");
    }
}

void check_file(Report& report, FileSystem& files, const std::string& dir,
                const std::string& bare, const std::string& why) {
    if (!files.exists(dir, bare))
        report.fault(dir + bare + " is missing; " + why);
}

// What --fix removes, found before anything is removed.
struct Leftover {
    std::string path;   // on disk
    std::string shown;  // as the configuration names its directory
};

struct AwayUser {
    std::string user;
    long days = 0;
    std::vector<Entry> files;  // `name` as shown, `path` on disk
    std::string names;         // the files as shown, for the message
};

struct Cleanup {
    std::vector<Leftover> temporaries;
    std::vector<AwayUser> users;
};

// The temporary files of safe rewrites older than an hour in `dirs`, each
// directory looked at once however it is spelled.
std::vector<Leftover> find_temporaries(FileSystem& files,
                                       const std::vector<std::string>& dirs,
                                       std::int64_t now) {
    std::vector<Leftover> found;
    std::set<std::string> seen;
    for (const auto& dir : dirs) {
        std::optional<std::string> real = real_directory(files, dir);
        if (!real || !seen.insert(*real).second)
            continue;
        for (const auto& entry : regular_files(files, *real)) {
            if (is_temporary(entry.name) && now - entry.mtime >= kTemporaryAge)
                found.push_back({entry.path, dir + entry.name});
        }
    }
    return found;
}

// The files of each user (the door file in the door directory, the reply
// and state files in the site directory) whose newest is `days` old or
// more.
std::vector<AwayUser> find_away_users(FileSystem& files, const std::string& door_dir,
                                      long days, std::int64_t now) {
    std::map<std::string, std::vector<Entry>> users;
    auto collect = [&](const std::string& written,
                       const std::vector<std::string>& kinds) {
        std::optional<std::string> real = real_directory(files, written);
        if (!real)
            return;
        for (auto entry : regular_files(files, *real)) {
            std::string name = upper(entry.name);
            std::size_t dot = name.rfind('.');
            if (dot == std::string::npos || dot == 0)
                continue;
            for (const std::string& kind : kinds) {
                if (name.compare(dot, std::string::npos, kind) == 0) {
                    entry.name = written + entry.name;
                    users[name.substr(0, dot)].push_back(entry);
                }
            }
        }
    };
    collect(door_dir, user_session_suffixes(SiteFolder::Door));
    collect("", user_session_suffixes(SiteFolder::Site));
    std::vector<AwayUser> away;
    for (auto& [user, entries] : users) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        std::int64_t seen = 0;
        for (const auto& entry : entries)
            seen = std::max(seen, entry.mtime);
        long days_away = static_cast<long>((now - seen) / 86400);
        if (days_away < days)
            continue;
        std::string names;
        for (const auto& entry : entries)
            names += (names.empty() ? "" : ", ") + entry.name;
        away.push_back({user, days_away, entries, names});
    }
    return away;
}

// Each leftover and each user away said as a fault, or, with --fix,
// removed.
void clean_up(Report& report, FileSystem& files, const Cleanup& cleanup, bool fix) {
    for (const auto& leftover : cleanup.temporaries) {
        if (fix && files.disk().unlink(leftover.path) == 0)
            report.fixed("removed the leftover temporary file " + leftover.shown);
        else
            report.fault(leftover.shown +
                         " is a temporary file left by a run that stopped; dbfile "
                         "doctor --fix removes it");
    }
    for (const auto& user : cleanup.users) {
        if (fix) {
            for (const auto& entry : user.files)
                files.disk().unlink(entry.path);
            report.fixed("removed the files of " + user.user + ", not seen for " +
                         std::to_string(user.days) + " days: " + user.names);
        } else {
            report.fault("the user " + user.user + " has not been seen for " +
                         std::to_string(user.days) +
                         " days; dbfile doctor --fix removes " + user.names);
        }
    }
}

// Each database the door manager offers, as the server would open it; the
// directory of each that can be opened is added to `data_dirs`.
void check_databases(Report& report, Env& env, const SiteSettings& site,
                     std::vector<std::string>& data_dirs) {
    const ServerSettings& server = site.server;
    const DoorSettings& door = site.door;
    const std::vector<std::string>& server_lines = site.server_lines;
    for (const auto& section : server.sections) {
        if (name_runs_on(section.key))
            report.fault(std::string(kQuelvanConfigFile) + " line " +
                         std::to_string(section.line_no) + ": the key \"" + section.key +
                         "\" runs into the directory; fill the name with blanks to four "
                         "columns (\"" +
                         pad_right(trim_right(left(section.key, section.key.find(' '))),
                                   kNameField) +
                         " dir/\")");
    }
    for (const auto& entry : door.entries) {
        std::string where =
            std::string(kVorlenConfigFile) + " line " + std::to_string(entry.line_no);
        if (name_runs_on(entry.name)) {
            report.fault(
                where + ": the name \"" + entry.name +
                "\" runs into the description; fill the name with blanks to four "
                "columns before the description");
            continue;
        }
        if (!entry.has_launch) {
            report.fault(where +
                         ": the file ends after the database line; add the launch "
                         "command (QUELVAN) on the next line");
            continue;
        }
        if (entry.launch.find("QUELVAN") == std::string::npos)
            continue;
        std::string name(trim_right(entry.name));
        formats::QuelvanConfig config;
        auto result = formats::parse_quelvan_config(server_lines, name, config);
        if (result != formats::QuelvanConfigResult::Loaded || !config.found_section) {
            report.fault(where + " offers " + name + ", but " + kQuelvanConfigFile +
                         " has no section for it" +
                         (result == formats::QuelvanConfigResult::EndMarkerFirst
                              ? " before its end marker"
                              : "") +
                         "; add its key line (\"" + name_field(name) +
                         " db/dir/\") and capacity line before EOF, or remove the entry");
            continue;
        }
        Target target;
        std::string problem = open_database(env.files, name, target);
        if (!problem.empty()) {
            report.fault(problem);
            continue;
        }
        const ServerSection* section = find_section(server, name);
        std::string dir = section ? section->dir : config.db_dir;
        data_dirs.push_back(dir);
        if (!real_directory(env.files, config.db_dir)) {
            report.fault("the directory " + dir + " of " + name +
                         " does not exist; create "
                         "it (mkdir -p " +
                         dir + ")");
            continue;
        }
        check_file(
            report, env.files, server.text_dir, database_help_file(name),
            "HELP in " + name + " answers with it; write the help text of " + name);
        check_file(report, env.files, server.text_dir, database_trailer_file(name),
                   "write the trailer text of " + name + " (a line ending every reply)");
        CheckResult checked = check_database(env.files, target);
        for (const auto& fault : checked.faults)
            report.fault(name + ": " + fault + " (see dbfile check " + name + ")");
    }
}

// --days, or the default; false (told on the console) when it is no
// whole number from 1.
bool read_days(const Args& args, Env& env, long& days) {
    days = kDefaultDays;
    if (!args.has("--days"))
        return true;
    const std::string& text = args.value("--days");
    char* end = nullptr;
    days = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || days < 1) {
        env.console.text(cat("dbfile: --days takes a whole number of days from 1, not \"",
                             text, "\"\n"));
        return false;
    }
    return true;
}

// False when either configuration file is missing: nothing else can be
// looked at then.
bool check_config_files(Report& report, FileSystem& files) {
    bool have_server = files.exists("", kQuelvanConfigFile);
    bool have_door = files.exists("", kVorlenConfigFile);
    if (!have_server)
        report.fault(
            std::string(kQuelvanConfigFile) +
            " is missing; run dbfile doctor in the site directory, or make a site "
            "with dbfile init DIR");
    if (!have_door)
        report.fault(std::string(kVorlenConfigFile) +
                     " is missing; users get \"The sysop has not configured this "
                     "program\"; dbfile init DIR makes both files");
    return have_server && have_door;
}

SiteSettings read_site_settings(FileSystem& files) {
    std::vector<std::string> server_lines = files.read_lines(kQuelvanConfigFile);
    return site_settings(std::move(server_lines), files.read_lines(kVorlenConfigFile));
}

// False when either file ends before its settings.
bool check_settings(Report& report, const SiteSettings& site) {
    if (!site.server.complete)
        report.fault(std::string(kQuelvanConfigFile) +
                     " has fewer than its five setting lines (site name, text directory, "
                     "door directory, search maximum, tail line); the server stops with "
                     "error 62");
    if (!site.door.complete)
        report.fault(std::string(kVorlenConfigFile) +
                     " has fewer than its two setting lines (BBS name, door directory); "
                     "the door manager stops with error 62");
    return site.server.complete && site.door.complete;
}

// The directories and files of the site itself.
void check_site_layout(Report& report, FileSystem& files, const SiteSettings& site) {
    const ServerSettings& server = site.server;
    const DoorSettings& door = site.door;
    if (upper(plain_prefix(server.door_dir)) != upper(plain_prefix(door.door_dir)))
        report.fault("the door directories disagree: " + std::string(kQuelvanConfigFile) +
                     " line 3 says \"" + server.door_dir + "\", " + kVorlenConfigFile +
                     " line 2 says \"" + door.door_dir +
                     "\"; make them the same, or the server never finds a user's "
                     "door file");
    check_directory(report, files, "", "the site directory", true);
    check_directory(report, files, door.door_dir, "the door directory", true);
    check_directory(report, files, server.text_dir, "the text directory", false);
    check_file(report, files, "", kClosedDoorText,
               "a user whose door is closed gets no reply; write the text shown then "
               "(dbfile init writes one)");
    check_file(report, files, door.door_dir, kDoorHelpFile,
               "DOOR HELP says the information file has not been provided; write the "
               "door manager's help text");
}

int summary(Report& report, Env& env) {
    if (report.faults == 0) {
        env.console.out(cat("dbfile doctor: no faults found\n"));
        return exit_status::ok;
    }
    env.console.out(cat("dbfile doctor: ", report.faults,
                        (report.faults == 1 ? " fault" : " faults"), " found\n"));
    return exit_status::refused;
}

}  // namespace

int doctor_site(const Args& args, Env& env) {
    long days = kDefaultDays;
    if (!read_days(args, env, days))
        return exit_status::usage;
    Report report{env};
    if (!check_config_files(report, env.files)) {
        env.console.out(cat("dbfile doctor: ", report.faults, " faults found\n"));
        return exit_status::refused;
    }
    SiteSettings site = read_site_settings(env.files);
    if (check_settings(report, site)) {
        check_site_layout(report, env.files, site);
        // The directories where a stopped run may have left a temporary file.
        std::vector<std::string> dirs = {"", site.door.door_dir, site.server.text_dir};
        check_databases(report, env, site, dirs);
        std::int64_t now = seconds_since_epoch(env.clock.now());
        Cleanup cleanup{find_temporaries(env.files, dirs, now),
                        find_away_users(env.files, site.door.door_dir, days, now)};
        clean_up(report, env.files, cleanup, args.switches.count("--fix") > 0);
    }
    return summary(report, env);
}

}  // namespace quelvan::filer
