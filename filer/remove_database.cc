// dbfile remove-database: a database taken out of both configuration
// files, the undoing of dbfile create, also of one that stopped part way.
// It never deletes a text: a database that holds texts is refused, or,
// with --keep-texts, taken out of the configuration with its directory,
// its files and its newest-number file left where they are. The help and
// trailer files are the sysop's texts and stay.
#include <ostream>

#include "common/files.h"
#include "common/text.h"
#include "filer/leftovers.h"
#include "filer/lock.h"
#include "filer/newest.h"
#include "filer/site_commands.h"
#include "filer/site_paths.h"
#include "filer/site_settings.h"
#include "formats/help_files.h"
#include "formats/index_file.h"
#include "formats/lock_files.h"
#include "formats/newest_number.h"
#include "formats/quelvan_config.h"
#include "formats/site_config_edit.h"
#include "formats/vorlen_config.h"

namespace quelvan::filer {

using namespace formats;

namespace {

// What is left of the database in the site.
struct Remains {
    std::string name;
    std::string server_bytes, door_bytes;
    const ServerSection* section = nullptr;
    const DoorEntry* entry = nullptr;
    bool newest = false;
    std::string dir;  // as QUELVAN.CFG gives it, or create's default
    std::optional<std::string> real_dir;
    std::size_t texts = 0;  // data files
    bool holds = false;     // data files or index lines
};

std::size_t count_texts(FileSystem& files, const Database& db) {
    std::size_t count = 0;
    for (const auto& bare : files.find(db.dir, db.data_pattern()))
        count += db.data_number(bare) ? 1 : 0;
    return count;
}

// The directory create makes for the database, holding nothing but the
// database's lock file: what a create that stopped at its first step
// leaves.
bool only_lock_in(FileSystem& files, const Remains& left) {
    std::vector<DirEntry> entries;
    return left.real_dir && *left.real_dir != "." &&
           files.list_directory(*left.real_dir, entries) == 0 && entries.size() == 1 &&
           upper(entries[0].name) == database_lock_file_name(left.name);
}

}  // namespace

int remove_database(const Args& args, Env& env) {
    const std::string& given = args.words[0];
    if (std::string problem = database_name_problem(given); !problem.empty())
        return refuse_change(env, {problem});
    for (const char* config : {kQuelvanConfigFile, kVorlenConfigFile}) {
        if (!env.files.exists("", config))
            return refuse_change(env, {std::string("no ") + config +
                                       " here; run dbfile remove-database in the site "
                                       "directory, or give --site DIR"});
    }
    FileLock config_lock;
    const std::string lock_file = config_lock_file_name();
    if (std::string problem = config_lock.acquire(env.files, lock_file, lock_file,
                                                  args.wait, Guarded::Configuration);
        !problem.empty())
        return refuse_change(env, {problem});

    Remains left;
    left.name = upper(given);
    left.server_bytes = env.files.read_bytes(kQuelvanConfigFile);
    left.door_bytes = env.files.read_bytes(kVorlenConfigFile);
    SiteSettings site = site_settings(FileSystem::split_lines(left.server_bytes),
                                      FileSystem::split_lines(left.door_bytes));
    left.section = find_section(site.server, left.name);
    left.entry = find_entry(site.door, left.name);
    left.newest = env.files.exists("", newest_file_name(left.name));
    left.dir = left.section ? left.section->dir : "db/" + lower(left.name) + "/";
    if (!left.dir.empty() && left.dir.back() != '/')
        left.dir += '/';
    left.real_dir = real_directory(env.files, left.dir);
    if (!left.section && !left.entry && !left.newest && !only_lock_in(env.files, left))
        return refuse_change(
            env, {"no database " + left.name + " here: neither " + kQuelvanConfigFile +
                  " nor " + kVorlenConfigFile + " names it, and there is no " +
                  newest_file_name(left.name) +
                  "; dbfile list shows the databases of the site"});

    FileLock db_lock;
    Database db{upper(plain_prefix(left.dir)), left.name};
    if (left.real_dir) {
        std::string bare = database_lock_file_name(left.name);
        std::string path = in_directory(*left.real_dir, bare);
        if (std::string problem =
                db_lock.acquire(env.files, path, env.files.real_path(path), args.wait);
            !problem.empty())
            return refuse_change(env, {problem});
        left.texts = count_texts(env.files, db);
        left.holds = holds_texts(env.files, db);
    }
    bool keep = args.switches.count("--keep-texts") > 0;
    if (left.holds && !keep)
        return refuse_change(
            env,
            {cat(left.name, " holds ", left.texts, left.texts == 1 ? " text" : " texts",
                 " in ", env.files.real_path(left.dir),
                 "; remove-database never deletes texts: move them away first (dbfile "
                 "list ",
                 left.name,
                 " shows them), or give --keep-texts to take it out of the "
                 "configuration and leave its files where they are")});

    // What a run that stopped left half written of the files this removal
    // guards (the configuration lock and the database's lock are held).
    remove_own_leftovers(
        env, "", {kQuelvanConfigFile, kVorlenConfigFile, newest_file_name(left.name)});
    remove_own_leftovers(
        env, site.server.text_dir,
        {database_help_file(left.name), database_trailer_file(left.name)});
    // The reverse of create's order: the door manager stops offering the
    // database before the server stops knowing it.
    if (left.entry) {
        write_whole_file(env.files, kVorlenConfigFile,
                         without_door_entry(left.door_bytes, left.name),
                         WriteMode::Replace);
        env.console.line(cat("dbfile: took ", left.name, " out of ", kVorlenConfigFile,
                             " (line ", left.entry->line_no, ")"));
    }
    if (left.section) {
        write_whole_file(env.files, kQuelvanConfigFile,
                         without_server_section(left.server_bytes, left.name),
                         WriteMode::Replace);
        env.console.line(cat("dbfile: took ", left.name, " out of ", kQuelvanConfigFile,
                             " (line ", left.section->line_no, ")"));
    }
    if (keep && (left.holds || left.newest)) {
        env.console.line(cat("dbfile: kept ",
                             left.real_dir ? env.files.real_path(left.dir) + " and " : "",
                             newest_file_name(left.name), " as they are"));
    } else {
        if (left.newest)
            env.files.remove(newest_file_name(left.name));
        if (left.real_dir) {
            // Nothing else is in the directory once the lock file is gone:
            // the directory goes too, else it stays with what it holds.
            std::vector<DirEntry> entries;
            env.files.list_directory(*left.real_dir, entries);
            if (entries.size() == 1 && *left.real_dir != "." &&
                upper(entries[0].name) == database_lock_file_name(left.name)) {
                env.files.disk().unlink(*left.real_dir + "/" + entries[0].name);
                env.files.remove_directory(*left.real_dir);
            }
        }
    }
    const std::string& text_dir = site.server.text_dir;
    std::vector<std::string> kept;
    for (const std::string& bare :
         {database_help_file(left.name), database_trailer_file(left.name)}) {
        if (env.files.exists(text_dir, bare))
            kept.push_back(env.files.real_path(text_dir + bare));
    }
    if (!kept.empty())
        env.console.line(cat("dbfile: kept ", kept[0],
                             kept.size() > 1 ? " and " + kept[1] : "",
                             ", the sysop's texts; remove them by hand if they are no "
                             "longer wanted"));
    env.console.out(cat("dbfile: removed the database ", left.name, "\n"));
    return exit_status::ok;
}

}  // namespace quelvan::filer
