// dbfile create: a database added to both configuration files at once,
// with its directory, newest-number file, help and trailer files.
// check_create finds every problem, a group at a time, and changes
// nothing; then the directory is made exactly as typed (a directory of
// another spelling is not used, as the sysop wrote it into QUELVAN.CFG),
// the database's files written, and the configuration files last.
#include <cstring>
#include <ostream>

#include "common/files.h"
#include "common/text.h"
#include "filer/help_template.h"
#include "filer/lock.h"
#include "filer/site_commands.h"
#include "filer/site_paths.h"
#include "filer/site_settings.h"
#include "formats/help_files.h"
#include "formats/index_file.h"
#include "formats/index_line.h"
#include "formats/lock_files.h"
#include "formats/newest_number.h"
#include "formats/quelvan_config.h"
#include "formats/site_config_edit.h"
#include "formats/vorlen_config.h"

namespace quelvan::filer {

using namespace formats;

namespace {

bool printable_line(std::string_view text) {
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127)
            return false;
    }
    return true;
}

// The capacity line for a ring of `text` texts: the server keeps 100 to
// 900 texts in steps of 100, or 1000.
std::string capacity_problem(const std::string& text) {
    static const char* allowed[] = {"100", "200", "300", "400", "500",
                                    "600", "700", "800", "900", "1000"};
    for (const char* value : allowed) {
        if (text == value)
            return "";
    }
    return "--capacity " + text +
           " cannot be kept: a database keeps 100, 200, ... 900 or 1000 texts";
}

std::string dir_problem(const std::string& dir) {
    if (dir.empty())
        return "--dir is empty; give the directory of the database, such as db/wx/";
    if (!printable_line(dir) || dir.find(' ') != std::string::npos)
        return "--dir " + dir + " holds a blank or a control character; " +
               kQuelvanConfigFile + " cannot hold it";
    if (dir.find('\\') != std::string::npos)
        return "--dir " + dir + ": write the directory with \"/\"";
    return "";
}

void write_file(FileSystem& files, const std::string& path, const std::string& bytes,
                WriteMode mode) {
    auto out = files.open_output(path, mode);
    out->write(bytes);
    out->close();
}

// What the sysop asked for.
struct NewDatabase {
    std::string given;  // the name as typed
    std::string name;   // in upper case
    std::string description;
    std::string capacity;
    std::string dir;  // as typed, ending in "/"
};

NewDatabase requested_database(const Args& args) {
    NewDatabase wanted;
    wanted.given = args.words[0];
    wanted.name = upper(wanted.given);
    wanted.description = args.value("--description");
    wanted.capacity = args.has("--capacity") ? args.value("--capacity") : "1000";
    wanted.dir =
        args.has("--dir") ? args.value("--dir") : "db/" + lower(wanted.name) + "/";
    if (!wanted.dir.empty() && wanted.dir.back() != '/')
        wanted.dir += '/';
    return wanted;
}

// The configuration files as they are before the change.
struct SiteConfig {
    std::string server_bytes;
    std::string door_bytes;
    SiteSettings settings;
};

SiteConfig read_site_config(FileSystem& files) {
    SiteConfig site;
    site.server_bytes = files.read_bytes(kQuelvanConfigFile);
    site.door_bytes = files.read_bytes(kVorlenConfigFile);
    site.settings = site_settings(FileSystem::split_lines(site.server_bytes),
                                  FileSystem::split_lines(site.door_bytes));
    return site;
}

void add_if_any(std::vector<std::string>& problems, const std::string& problem) {
    if (!problem.empty())
        problems.push_back(problem);
}

// The name, capacity, directory and description as given.
std::vector<std::string> request_problems(const NewDatabase& wanted) {
    std::vector<std::string> problems;
    add_if_any(problems, database_name_problem(wanted.given));
    add_if_any(problems, capacity_problem(wanted.capacity));
    add_if_any(problems, dir_problem(wanted.dir));
    const std::string& description = wanted.description;
    std::size_t room = kMaxDatabaseLine - (kDescriptionColumn - 1);
    if (description.empty() || !printable_line(description))
        problems.push_back(
            "create needs --description TEXT, one line that DOOR I shows "
            "beside the name");
    else if (description.size() > room)
        problems.push_back("the description is " + std::to_string(description.size()) +
                           " characters long; at most " + std::to_string(room) +
                           " fit on the line that DOOR I shows");
    return problems;
}

// Both configuration files, in the current directory.
std::vector<std::string> site_problems(FileSystem& files) {
    std::vector<std::string> problems;
    for (const char* config : {kQuelvanConfigFile, kVorlenConfigFile}) {
        if (!files.exists("", config))
            problems.push_back(std::string("no ") + config +
                               " here; run dbfile create in the site directory (dbfile "
                               "init DIR makes a site)");
    }
    return problems;
}

// Both files hold their settings lines.
std::vector<std::string> config_problems(const SiteConfig& site) {
    std::vector<std::string> problems;
    if (!site.settings.server.complete)
        problems.push_back(std::string(kQuelvanConfigFile) +
                           " ends before its five setting lines; run dbfile doctor");
    if (!site.settings.door.complete)
        problems.push_back(std::string(kVorlenConfigFile) +
                           " ends before its two setting lines; run dbfile doctor");
    return problems;
}

// A database of the name offered or configured already, a door list that
// is full, files of an earlier database of the name, a missing text
// directory.
std::vector<std::string> clash_problems(FileSystem& files, const NewDatabase& wanted,
                                        const SiteConfig& site) {
    std::vector<std::string> problems;
    const std::string& name = wanted.name;
    formats::QuelvanConfig found;
    if (formats::parse_quelvan_config(site.settings.server_lines, name, found) ==
            formats::QuelvanConfigResult::Loaded &&
        found.found_section) {
        const ServerSection* section = find_section(site.settings.server, name);
        problems.push_back(
            name + " exists already: " + kQuelvanConfigFile + " has its section" +
            (section ? " at line " + std::to_string(section->line_no) : "") +
            "; choose another name, or use dbfile add to file texts");
    }
    if (const DoorEntry* entry = find_entry(site.settings.door, name))
        problems.push_back(name + " exists already: " + kVorlenConfigFile +
                           " offers it at line " + std::to_string(entry->line_no) +
                           "; choose another name");
    if (site.settings.door.entries.size() >= kMaxDatabases)
        problems.push_back(std::string(kVorlenConfigFile) + " offers " +
                           std::to_string(site.settings.door.entries.size()) +
                           " databases, as many as the door manager shows; remove one "
                           "first");
    std::string newest = newest_file_name(name);
    if (files.exists("", newest))
        problems.push_back(newest + " exists already, left from an earlier database " +
                           name + "; move it away first");
    const std::string& text_dir = site.settings.server.text_dir;
    if (!real_directory(files, text_dir))
        problems.push_back("the text directory " + text_dir + " (line 2 of " +
                           kQuelvanConfigFile + ") does not exist; create it (mkdir -p " +
                           text_dir + ")");
    if (real_directory(files, wanted.dir)) {
        formats::Database db{upper(plain_prefix(wanted.dir)), name};
        if (!files.find(db.dir, db.data_pattern()).empty() ||
            !db.index_files(files).empty())
            problems.push_back(wanted.dir + " holds files of a database " + name +
                               " already; move them away or give another --dir");
    }
    return problems;
}

// Everything create checks before it changes anything, a group at a time:
// the request, the site, then, under the configuration lock (held until
// the change is complete), the configuration files and what the new
// database would clash with. The problems of the first group that has
// any; none when the database can be made.
std::vector<std::string> check_create(const NewDatabase& wanted, double wait, Env& env,
                                      FileLock& config_lock, SiteConfig& site) {
    std::vector<std::string> problems = request_problems(wanted);
    if (problems.empty())
        problems = site_problems(env.files);
    if (!problems.empty())
        return problems;
    // One configuration change at a time on the site.
    const std::string lock_file = config_lock_file_name();
    std::string problem = config_lock.acquire(env.files, lock_file, lock_file, wait);
    if (!problem.empty())
        return {problem};
    site = read_site_config(env.files);
    problems = config_problems(site);
    if (!problems.empty())
        return problems;
    return clash_problems(env.files, wanted, site);
}

// The database's directory, made as typed, and its lock taken there.
std::string make_database_directory(const NewDatabase& wanted, double wait, Env& env,
                                    FileLock& db_lock) {
    Disk& disk = env.files.disk();
    const std::string dir = plain_prefix(wanted.dir);
    if (int error = make_directories_as_written(disk, dir))
        return "cannot make the directory " + wanted.dir + ": " + std::strerror(error) +
               "; check that you may write there";
    const std::string lock_file = database_lock_file_name(wanted.name);
    return db_lock.acquire_exactly(disk, dir + lock_file, wanted.dir + lock_file, wait);
}

// The newest-number file, and the help and trailer files unless they are
// there. The first text gets 001: READ takes numbers from 1.
void write_database_files(const NewDatabase& wanted, const ServerSettings& server,
                          Env& env) {
    write_file(env.files, newest_file_name(wanted.name), "0\r\n", WriteMode::Replace);
    const std::string& text_dir = server.text_dir;
    for (const auto& [bare, bytes] :
         {std::pair<std::string, std::string>{
              database_help_file(wanted.name),
              database_help_text(wanted.name, wanted.description)},
          {database_trailer_file(wanted.name), "73 de " + server.site_name + "\r\n"}}) {
        std::string path = text_dir + bare;
        if (env.files.exists(text_dir, bare))
            env.console.text(cat("dbfile: ", path, " exists; kept as it is\n"));
        else
            write_file(env.files, path, bytes, WriteMode::Truncate);
    }
}

void add_to_configuration(const NewDatabase& wanted, const SiteConfig& site, Env& env) {
    write_file(
        env.files, kQuelvanConfigFile,
        with_server_section(site.server_bytes, wanted.name, wanted.dir, wanted.capacity),
        WriteMode::Replace);
    write_file(
        env.files, kVorlenConfigFile,
        with_door_entry(site.door_bytes, wanted.name, wanted.description, "QUELVAN"),
        WriteMode::Replace);
}

}  // namespace

int create_database(const Args& args, Env& env) {
    NewDatabase wanted = requested_database(args);
    FileLock config_lock;
    SiteConfig site;
    std::vector<std::string> problems =
        check_create(wanted, args.wait, env, config_lock, site);
    if (!problems.empty())
        return refuse_change(env, problems);

    FileLock db_lock;
    std::string problem = make_database_directory(wanted, args.wait, env, db_lock);
    if (!problem.empty())
        return refuse_change(env, {problem});
    // Everything the database needs first, the configuration files last, so
    // that the door manager never offers a database the server cannot open.
    write_database_files(wanted, site.settings.server, env);
    add_to_configuration(wanted, site, env);
    env.console.out(cat("dbfile: created ", wanted.name, " in ", wanted.dir, ", keeping ",
                        wanted.capacity, " texts; users open it with DOOR GOTO ",
                        wanted.name, "\n"));
    return exit_status::ok;
}

}  // namespace quelvan::filer
