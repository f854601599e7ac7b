// dbfile create: a database added to both configuration files at once,
// with its directory, newest-number file, help and trailer files.
// check_create finds every problem, a group at a time, and changes
// nothing; then the directory is made exactly as typed (a directory of
// another spelling is not used, as the sysop wrote it into QUELVAN.CFG),
// the database's files written, and the configuration files last,
// QUELVAN.CFG before VORLEN.CFG. Each file is written whole or not at all,
// so a create that stops anywhere leaves a state the next create of the
// same database recognises and finishes (a newest-number file that counts
// no text, a section that VORLEN.CFG does not offer yet, and no text
// filed), and that dbfile remove-database undoes.
#include <cstring>
#include <ostream>

#include "common/files.h"
#include "common/text.h"
#include "filer/config_faults.h"
#include "filer/help_template.h"
#include "filer/leftovers.h"
#include "filer/lock.h"
#include "filer/newest.h"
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

// What a create of the database that stopped part way left, as the next
// create finds it: the steps done, in the order create takes them.
struct Progress {
    const ServerSection* section = nullptr;  // QUELVAN.CFG has its section
    const DoorEntry* entry = nullptr;        // VORLEN.CFG offers it
    bool newest = false;                     // its newest-number file is there
    bool resumed = false;                    // create finishes what one began
};

// The newest-number file as create writes it, and a database that holds
// no text: what a create that stopped leaves.
bool as_create_left_it(FileSystem& files, const NewDatabase& wanted) {
    std::string bare = newest_file_name(wanted.name);
    auto lines = files.read_lines_if_exists("", bare);
    if (lines && (lines->empty() || newest_file_number((*lines)[0]) != 0))
        return false;
    if (!real_directory(files, wanted.dir))
        return true;
    formats::Database db{upper(plain_prefix(wanted.dir)), wanted.name};
    return !holds_texts(files, db);
}

// The partial create's directory and capacity, when the sysop gave none
// this time; a problem when the ones given differ.
std::string adopt_section(const ServerSection& section, const Args& args,
                          NewDatabase& wanted) {
    std::string dir = section.dir;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    if (!args.has("--dir"))
        wanted.dir = dir;
    if (!args.has("--capacity"))
        wanted.capacity = trim(section.capacity);
    if (upper(plain_prefix(wanted.dir)) != upper(plain_prefix(dir)) ||
        wanted.capacity != trim(section.capacity))
        return cat("a create of ", wanted.name, " stopped after it wrote its section to ",
                   kQuelvanConfigFile, " (line ", section.line_no, ": directory ",
                   section.dir, ", capacity ", section.capacity,
                   "); finish it with the same --dir and --capacity, or undo it with "
                   "dbfile remove-database ",
                   wanted.name);
    return "";
}

// A database of the name offered or configured already, a door list that
// is full, files of an earlier database of the name, a missing text
// directory. What an interrupted create of the same database left is no
// clash: `progress` says what of it is done, and create goes on from there.
std::vector<std::string> clash_problems(FileSystem& files, const Args& args,
                                        NewDatabase& wanted, const SiteConfig& site,
                                        Progress& progress) {
    std::vector<std::string> problems;
    const std::string& name = wanted.name;
    const ServerSection* section = find_section(site.settings.server, name);
    formats::QuelvanConfig found;
    bool configured =
        formats::parse_quelvan_config(site.settings.server_lines, name, found) ==
            formats::QuelvanConfigResult::Loaded &&
        found.found_section;
    const DoorEntry* entry = find_entry(site.settings.door, name);
    std::string newest = newest_file_name(name);
    progress.newest = files.exists("", newest);
    bool left_by_create = !entry && as_create_left_it(files, wanted);
    if (configured && section && left_by_create) {
        std::string problem = adopt_section(*section, args, wanted);
        if (!problem.empty())
            return {problem};
        progress.section = section;
        progress.resumed = true;
    } else if (configured) {
        problems.push_back(
            name + " exists already: " + kQuelvanConfigFile + " has its section" +
            (section ? " at line " + std::to_string(section->line_no) : "") +
            "; choose another name, or use dbfile add to file texts");
    }
    if (entry)
        problems.push_back(name + " exists already: " + kVorlenConfigFile +
                           " offers it at line " + std::to_string(entry->line_no) +
                           "; choose another name");
    if (site.settings.door.entries.size() >= kMaxDatabases && !entry)
        problems.push_back(std::string(kVorlenConfigFile) + " offers " +
                           std::to_string(site.settings.door.entries.size()) +
                           " databases, as many as the door manager shows; remove one "
                           "first");
    // A newest-number file of a database that is configured is its own;
    // one that a create left goes on being used.
    if (progress.newest && !configured && !entry) {
        if (left_by_create)
            progress.resumed = true;
        else
            problems.push_back(
                newest + " exists already and counts texts of a database " + name +
                " that is not configured; move it away first, or give the database "
                "another name");
    }
    const std::string& text_dir = site.settings.server.text_dir;
    if (!real_directory(files, text_dir))
        problems.push_back("the text directory " + text_dir + " (line 2 of " +
                           kQuelvanConfigFile + ") does not exist; create it (mkdir -p " +
                           text_dir + ")");
    // What stands where the help or trailer file goes and is no file
    // would stop create half way.
    for (const std::string& bare :
         {database_help_file(name), database_trailer_file(name)}) {
        std::string path = files.real_path(text_dir + bare);
        FileInfo info = files.info(path);
        if (info.kind != FileKind::None && info.kind != FileKind::Regular)
            problems.push_back(path +
                               " is not a regular file (a FIFO or a directory stands "
                               "there); move it away first");
    }
    if (!configured && !entry && real_directory(files, wanted.dir)) {
        // Its lock file alone is what a create that stopped leaves.
        formats::Database db{upper(plain_prefix(wanted.dir)), name};
        bool data = false;
        for (const auto& bare : files.find(db.dir, db.data_pattern()))
            data = data || db.data_number(bare).has_value();
        if (data || !db.index_files(files).empty())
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
std::vector<std::string> check_create(const Args& args, NewDatabase& wanted, Env& env,
                                      FileLock& config_lock, SiteConfig& site,
                                      Progress& progress) {
    std::vector<std::string> problems = request_problems(wanted);
    if (problems.empty())
        problems = site_problems(env.files);
    if (!problems.empty())
        return problems;
    // One configuration change at a time on the site.
    const std::string lock_file = config_lock_file_name();
    std::string problem = config_lock.acquire(env.files, lock_file, lock_file, args.wait,
                                              Guarded::Configuration);
    if (!problem.empty())
        return {problem};
    site = read_site_config(env.files);
    problems = config_problems(site);
    if (!problems.empty())
        return problems;
    problems = config_line_faults(site.settings);
    if (!problems.empty()) {
        problems.push_back(
            "create adds a database only to configuration files that dbfile doctor "
            "finds sound: its lines would be read as part of the entry above");
        return problems;
    }
    return clash_problems(env.files, args, wanted, site, progress);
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

// The newest-number file (unless a create that stopped wrote it), and the
// help and trailer files unless they are there, each whole or not at all.
// The first text gets 001: READ takes numbers from 1.
void write_database_files(const NewDatabase& wanted, const ServerSettings& server,
                          const Progress& progress, Env& env) {
    if (!progress.newest)
        write_whole_file(env.files, newest_file_name(wanted.name), "0\r\n",
                         WriteMode::Replace);
    const std::string& text_dir = server.text_dir;
    for (const auto& [bare, bytes] :
         {std::pair<std::string, std::string>{
              database_help_file(wanted.name),
              database_help_text(wanted.name, wanted.description)},
          {database_trailer_file(wanted.name), "73 de " + server.site_name + "\r\n"}}) {
        std::string path = text_dir + bare;
        if (env.files.exists(text_dir, bare))
            env.console.text(
                cat("dbfile: ", env.files.real_path(path), " exists; kept as it is\n"));
        else
            write_whole_file(env.files, path, bytes, WriteMode::Replace);
    }
}

void add_to_configuration(const NewDatabase& wanted, const SiteConfig& site,
                          const Progress& progress, Env& env) {
    if (!progress.section)
        write_whole_file(env.files, kQuelvanConfigFile,
                         with_server_section(site.server_bytes, wanted.name, wanted.dir,
                                             wanted.capacity),
                         WriteMode::Replace);
    write_whole_file(
        env.files, kVorlenConfigFile,
        with_door_entry(site.door_bytes, wanted.name, wanted.description, "QUELVAN"),
        WriteMode::Replace);
}

}  // namespace

int create_database(const Args& args, Env& env) {
    NewDatabase wanted = requested_database(args);
    FileLock config_lock;
    SiteConfig site;
    Progress progress;
    std::vector<std::string> problems =
        check_create(args, wanted, env, config_lock, site, progress);
    if (!problems.empty())
        return refuse_change(env, problems);
    if (progress.resumed)
        env.console.line(
            cat("dbfile: a create of ", wanted.name, " stopped part way; finishing it"));

    FileLock db_lock;
    std::string problem = make_database_directory(wanted, args.wait, env, db_lock);
    if (!problem.empty())
        return refuse_change(env, {problem});
    // Everything the database needs first, the configuration files last, so
    // that the door manager never offers a database the server cannot open.
    write_database_files(wanted, site.settings.server, progress, env);
    add_to_configuration(wanted, site, progress, env);
    env.console.out(cat("dbfile: created ", wanted.name, " in ", wanted.dir, ", keeping ",
                        wanted.capacity, " texts; users open it with DOOR GOTO ",
                        wanted.name, "\n"));
    return exit_status::ok;
}

}  // namespace quelvan::filer
