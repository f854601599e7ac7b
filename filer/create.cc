// dbfile create: a database added to both configuration files at once,
// with its directory, newest-number file, help and trailer files.
#include <filesystem>
#include <ostream>

#include "common/files.h"
#include "common/text.h"
#include "filer/lock.h"
#include "filer/site_commands.h"
#include "filer/site_paths.h"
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

std::string server_help(const std::string& name, const std::string& description) {
    return name + ": " + description +
           "\r\n"
           "\r\n"
           "WHAT words      find texts whose subject holds the words\r\n"
           "FROM call       find texts sent in by a call sign\r\n"
           "FIND words      narrow the last result to texts holding the words\r\n"
           "READ n n n      read texts by their numbers\r\n"
           "NEXT            read the next text of the last result\r\n"
           "LIST n          list the newest n texts\r\n"
           "MORE            go on with the last listing\r\n"
           "MINE words      list the new texts that hold your words\r\n"
           "INFO            about this server\r\n"
           "DOOR EXIT       close this database\r\n";
}

}  // namespace

int create_database(const Args& args, Env& env) {
    const std::string& given = args.words[0];
    std::string name = upper(given);
    std::string description = args.value("--description");
    std::string capacity = args.has("--capacity") ? args.value("--capacity") : "1000";
    std::string dir = args.has("--dir") ? args.value("--dir") : "db/" + lower(name) + "/";
    if (!dir.empty() && dir.back() != '/')
        dir += '/';

    std::vector<std::string> problems;
    for (const std::string& problem :
         {database_name_problem(given), capacity_problem(capacity), dir_problem(dir)}) {
        if (!problem.empty())
            problems.push_back(problem);
    }
    std::size_t room = kMaxDatabaseLine - (kDescriptionColumn - 1);
    if (description.empty() || !printable_line(description))
        problems.push_back(
            "create needs --description TEXT, one line that DOOR I shows "
            "beside the name");
    else if (description.size() > room)
        problems.push_back("the description is " + std::to_string(description.size()) +
                           " characters long; at most " + std::to_string(room) +
                           " fit on the line that DOOR I shows");
    if (!problems.empty())
        return refuse_change(env, problems);

    for (const char* config : {kQuelvanConfigFile, kVorlenConfigFile}) {
        if (!env.files.exists("", config))
            problems.push_back(std::string("no ") + config +
                               " here; run dbfile create in the site directory (dbfile "
                               "init DIR makes a site)");
    }
    if (!problems.empty())
        return refuse_change(env, problems);

    // One configuration change at a time on the site.
    FileLock config_lock;
    const std::string config_lock_file = config_lock_file_name();
    std::string problem =
        config_lock.acquire(config_lock_file, config_lock_file, args.wait);
    if (!problem.empty())
        return refuse_change(env, {problem});

    std::string server_bytes = env.files.read_bytes(kQuelvanConfigFile);
    std::string door_bytes = env.files.read_bytes(kVorlenConfigFile);
    auto server_lines = FileSystem::split_lines(server_bytes);
    ServerSettings server = read_server_settings(server_lines);
    DoorSettings door = read_door_settings(FileSystem::split_lines(door_bytes));
    if (!server.complete)
        problems.push_back(std::string(kQuelvanConfigFile) +
                           " ends before its five setting lines; run dbfile doctor");
    if (!door.complete)
        problems.push_back(std::string(kVorlenConfigFile) +
                           " ends before its two setting lines; run dbfile doctor");
    if (!problems.empty())
        return refuse_change(env, problems);

    formats::QuelvanConfig found;
    if (formats::parse_quelvan_config(server_lines, name, found) ==
            formats::QuelvanConfigResult::Loaded &&
        found.found_section) {
        const ServerSection* section = find_section(server, name);
        problems.push_back(
            name + " exists already: " + kQuelvanConfigFile + " has its section" +
            (section ? " at line " + std::to_string(section->line_no) : "") +
            "; choose another name, or use dbfile add to file texts");
    }
    if (const DoorEntry* entry = find_entry(door, name))
        problems.push_back(name + " exists already: " + kVorlenConfigFile +
                           " offers it at line " + std::to_string(entry->line_no) +
                           "; choose another name");
    if (door.entries.size() >= kMaxDatabases)
        problems.push_back(std::string(kVorlenConfigFile) + " offers " +
                           std::to_string(door.entries.size()) +
                           " databases, as many as the door manager shows; remove one "
                           "first");
    std::string newest = newest_file_name(name);
    if (env.files.exists("", newest))
        problems.push_back(newest + " exists already, left from an earlier database " +
                           name + "; move it away first");
    if (!real_directory(server.text_dir))
        problems.push_back("the text directory " + server.text_dir + " (line 2 of " +
                           kQuelvanConfigFile + ") does not exist; create it (mkdir -p " +
                           server.text_dir + ")");
    std::optional<std::string> real_dir = real_directory(dir);
    if (real_dir) {
        formats::Database db{upper(plain_prefix(dir)), name};
        if (!env.files.find(db.dir, db.data_pattern()).empty() ||
            !db.index_files(env.files).empty())
            problems.push_back(dir + " holds files of a database " + name +
                               " already; move them away or give another --dir");
    }
    if (!problems.empty())
        return refuse_change(env, problems);

    std::error_code error;
    std::filesystem::create_directories(plain_prefix(dir), error);
    if (error)
        return refuse_change(env, {"cannot make the directory " + dir + ": " +
                                   error.message() + "; check that you may write there"});
    FileLock db_lock;
    const std::string db_lock_file = database_lock_file_name(name);
    problem =
        db_lock.acquire(plain_prefix(dir) + db_lock_file, dir + db_lock_file, args.wait);
    if (!problem.empty())
        return refuse_change(env, {problem});

    // Everything the database needs first, the configuration files last, so
    // that the door manager never offers a database the server cannot open.
    // The first text gets 001: READ takes numbers from 1.
    write_file(env.files, newest, "0\r\n", WriteMode::Replace);
    std::string text_dir = server.text_dir;
    for (const auto& [bare, bytes] :
         {std::pair<std::string, std::string>{database_help_file(name),
                                              server_help(name, description)},
          {database_trailer_file(name), "73 de " + server.site_name + "\r\n"}}) {
        std::string path = text_dir + bare;
        if (env.files.exists(text_dir, bare))
            env.console.text(cat("dbfile: ", path, " exists; kept as it is\n"));
        else
            write_file(env.files, path, bytes, WriteMode::Truncate);
    }
    write_file(env.files, kQuelvanConfigFile,
               with_server_section(server_bytes, name, dir, capacity),
               WriteMode::Replace);
    write_file(env.files, kVorlenConfigFile,
               with_door_entry(door_bytes, name, description, "QUELVAN"),
               WriteMode::Replace);
    env.console.out(cat("dbfile: created ", name, " in ", dir, ", keeping ", capacity,
                        " texts; users open it with DOOR GOTO ", name, "\n"));
    return exit_status::ok;
}

}  // namespace quelvan::filer
