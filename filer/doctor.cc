// dbfile doctor: the whole site checked, each fault said in plain words
// with how to mend it; --fix removes leftover temporary files and the
// files of users not seen for --days days.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "common/files.h"
#include "common/temporary_names.h"
#include "common/text.h"
#include "filer/check.h"
#include "filer/database.h"
#include "filer/site_commands.h"
#include "filer/site_paths.h"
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
    time_t mtime = 0;
};

// The regular files of a real directory.
std::vector<Entry> regular_files(const std::string& dir) {
    std::vector<Entry> entries;
    std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), ::closedir);
    if (!handle)
        return entries;
    while (dirent* entry = ::readdir(handle.get())) {
        std::string path = dir == "." ? entry->d_name : dir + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            entries.push_back({entry->d_name, path, info.st_mtime});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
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

void check_directory(Report& report, const std::string& written, const std::string& what,
                     bool must_write) {
    std::string named = written.empty() ? what : what + " " + written;
    std::optional<std::string> real = real_directory(written);
    if (!real) {
        report.fault(named + " does not exist; create it (mkdir -p " +
                     plain_prefix(written) + ")");
    } else if (must_write && ::access(real->c_str(), W_OK | X_OK) != 0) {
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

void check_temporaries(Report& report, const std::vector<std::string>& dirs, bool fix,
                       time_t now) {
    std::set<std::string> seen;
    for (const auto& dir : dirs) {
        std::optional<std::string> real = real_directory(dir);
        if (!real || !seen.insert(*real).second)
            continue;
        for (const auto& entry : regular_files(*real)) {
            if (!is_temporary(entry.name) || now - entry.mtime < kTemporaryAge)
                continue;
            std::string path = dir + entry.name;
            if (fix && ::unlink(entry.path.c_str()) == 0)
                report.fixed("removed the leftover temporary file " + path);
            else
                report.fault(path +
                             " is a temporary file left by a run that stopped; dbfile "
                             "doctor --fix removes it");
        }
    }
}

// The files of each user: the door file in the door directory, the reply
// and state files in the site directory.
void check_old_users(Report& report, const std::string& door_dir, long days, bool fix,
                     time_t now) {
    std::map<std::string, std::vector<Entry>> users;
    auto collect = [&](const std::string& written,
                       const std::vector<std::string>& kinds) {
        std::optional<std::string> real = real_directory(written);
        if (!real)
            return;
        for (auto entry : regular_files(*real)) {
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
    for (auto& [user, entries] : users) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        time_t seen = 0;
        for (const auto& entry : entries)
            seen = std::max(seen, entry.mtime);
        long away = static_cast<long>((now - seen) / 86400);
        if (away < days)
            continue;
        std::string names;
        for (const auto& entry : entries)
            names += (names.empty() ? "" : ", ") + entry.name;
        if (fix) {
            for (const auto& entry : entries)
                ::unlink(entry.path.c_str());
            report.fixed("removed the files of " + user + ", not seen for " +
                         std::to_string(away) + " days: " + names);
        } else {
            report.fault("the user " + user + " has not been seen for " +
                         std::to_string(away) + " days; dbfile doctor --fix removes " +
                         names);
        }
    }
}

void check_databases(Report& report, Env& env, const ServerSettings& server,
                     const std::vector<std::string>& server_lines,
                     const DoorSettings& door, std::vector<std::string>& data_dirs) {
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
        if (!real_directory(config.db_dir)) {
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

}  // namespace

int doctor_site(const Args& args, Env& env) {
    Report report{env};
    bool fix = args.switches.count("--fix") > 0;
    long days = kDefaultDays;
    if (args.has("--days")) {
        const std::string& text = args.value("--days");
        char* end = nullptr;
        days = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || days < 1) {
            env.console.text(
                cat("dbfile: --days takes a whole number of days from 1, not \"", text,
                    "\"\n"));
            return exit_status::usage;
        }
    }
    time_t now = std::time(nullptr);

    bool have_server = env.files.exists("", kQuelvanConfigFile);
    bool have_door = env.files.exists("", kVorlenConfigFile);
    if (!have_server)
        report.fault(
            std::string(kQuelvanConfigFile) +
            " is missing; run dbfile doctor in the site directory, or make a site "
            "with dbfile init DIR");
    if (!have_door)
        report.fault(std::string(kVorlenConfigFile) +
                     " is missing; users get \"The sysop has not configured this "
                     "program\"; dbfile init DIR makes both files");
    if (!have_server || !have_door) {
        env.console.out(cat("dbfile doctor: ", report.faults, " faults found\n"));
        return exit_status::refused;
    }
    auto server_lines = env.files.read_lines(kQuelvanConfigFile);
    ServerSettings server = read_server_settings(server_lines);
    DoorSettings door = read_door_settings(env.files.read_lines(kVorlenConfigFile));
    if (!server.complete)
        report.fault(std::string(kQuelvanConfigFile) +
                     " has fewer than its five setting lines (site name, text directory, "
                     "door directory, search maximum, tail line); the server stops with "
                     "error 62");
    if (!door.complete)
        report.fault(std::string(kVorlenConfigFile) +
                     " has fewer than its two setting lines (BBS name, door directory); "
                     "the door manager stops with error 62");
    if (server.complete && door.complete) {
        if (upper(plain_prefix(server.door_dir)) != upper(plain_prefix(door.door_dir)))
            report.fault(
                "the door directories disagree: " + std::string(kQuelvanConfigFile) +
                " line 3 says \"" + server.door_dir + "\", " + kVorlenConfigFile +
                " line 2 says \"" + door.door_dir +
                "\"; make them the same, or the server never finds a user's "
                "door file");
        check_directory(report, "", "the site directory", true);
        check_directory(report, door.door_dir, "the door directory", true);
        check_directory(report, server.text_dir, "the text directory", false);
        check_file(report, env.files, "", kClosedDoorText,
                   "a user whose door is closed gets no reply; write the text shown then "
                   "(dbfile init writes one)");
        check_file(report, env.files, door.door_dir, kDoorHelpFile,
                   "DOOR HELP says the information file has not been provided; write the "
                   "door manager's help text");
        std::vector<std::string> data_dirs;
        check_databases(report, env, server, server_lines, door, data_dirs);
        std::vector<std::string> dirs = {"", door.door_dir, server.text_dir};
        dirs.insert(dirs.end(), data_dirs.begin(), data_dirs.end());
        check_temporaries(report, dirs, fix, now);
        check_old_users(report, door.door_dir, days, fix, now);
    }
    if (report.faults == 0) {
        env.console.out(cat("dbfile doctor: no faults found\n"));
        return exit_status::ok;
    }
    env.console.out(cat("dbfile doctor: ", report.faults,
                        (report.faults == 1 ? " fault" : " faults"), " found\n"));
    return exit_status::refused;
}

}  // namespace quelvan::filer
