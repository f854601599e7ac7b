/*
 * Reads the site's configuration and its databases' files for the web view. read_site comes first:
 * it builds the SiteDatabase entries, with directory, name and last ring number, that the other
 * functions take to find their files. Those functions turn an entry into a formats::Database, or
 * ask formats for the file name, so the naming rules stay in one place. Nothing is cached, so each
 * call looks at the files again.
 */
#include "web/site_reader.h"

#include "common/execution_error.h"
#include "common/files.h"
#include "common/text.h"
#include "formats/index_file.h"
#include "formats/index_line.h"
#include "formats/newest_number.h"
#include "formats/quelvan_config.h"
#include "formats/vorlen_config.h"

namespace quelvan::web {

namespace {

// The names of `wanted`, upper case, in order, each once.
std::vector<std::string> wanted_names(std::string_view wanted) {
    std::vector<std::string> names;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) {
            std::string name = upper(word);
            bool seen = false;
            for (const auto& n : names)
                seen = seen || n == name;
            if (!seen)
                names.push_back(name);
        }
        word.clear();
    };
    for (char c : wanted) {
        if (c == ' ' || c == ',' || c == '\t')
            flush();
        else
            word += c;
    }
    // The last name has no separator after it, so it would be lost without this call.
    flush();
    return names;
}

std::vector<std::string> config_lines(FileSystem& files, const char* name) {
    // A missing file ends read_site with this error. For VORLEN.CFG that can happen only when no
    // databases were named, because otherwise read_site tests that the file exists before it calls
    // this.
    if (!files.exists("", name))
        throw ExecutionError(error::file_not_found);
    return files.read_lines(name);
}

formats::Database files_of(const SiteDatabase& db) {
    return formats::Database{db.dir, db.name};
}

}  // namespace

Site read_site(FileSystem& files, std::string_view wanted) {
    Site site;
    std::vector<formats::OfferedDatabase> offered;
    std::vector<std::string> names = wanted_names(wanted);
    // VORLEN.CFG gives the descriptions; it is needed only when it also
    // gives the list of databases.
    const std::string vorlen_file(formats::kVorlenConfigFile);
    if (names.empty() || files.exists("", vorlen_file)) {
        formats::VorlenConfig door_config =
            formats::parse_vorlen_config(config_lines(files, vorlen_file.c_str()));
        site.bbs_name = door_config.bbs_name;
        offered = door_config.databases;
    }
    if (names.empty()) {
        for (const auto& entry : offered)
            names.push_back(std::string(trim_right(formats::database_name(entry))));
    }

    std::vector<std::string> server_lines =
        config_lines(files, formats::kQuelvanConfigFile);
    for (const auto& name : names) {
        if (!is_plain_name(name))
            continue;
        formats::QuelvanConfig config;
        // A name that does not load or has no section is left out without an error, so the site
        // can end up with fewer databases than were named, or with none.
        if (formats::parse_quelvan_config(server_lines, name, config) !=
                formats::QuelvanConfigResult::Loaded ||
            !config.found_section)
            continue;
        // Set again for every database that loads, so the last one decides the name.
        site.site_name = config.site_name;
        SiteDatabase db;
        db.name = name;
        db.dir = config.db_dir;
        db.ring_last = formats::last_in_ring(config.top_block);
        std::size_t at = formats::find_database(offered, name);
        // The position counts from 1, with 0 for a name not in the list, hence the - 1. A database
        // without an entry keeps its empty description and is still offered.
        if (at > 0)
            db.description = std::string(trim(from_column(offered[at - 1].line, 5)));
        site.databases.push_back(std::move(db));
    }
    // Reached with an empty name when no database loaded, or when the last one gave none. The file
    // is then parsed for no particular database, and the result code is not looked at, so the name
    // may stay empty.
    if (site.site_name.empty()) {
        formats::QuelvanConfig config;
        formats::parse_quelvan_config(server_lines, "", config);
        site.site_name = config.site_name;
    }
    return site;
}

// Gives nothing when the file is missing, has no lines, or its first line yields no number up to
// ring_last, so callers need a way to go on without a newest entry.
std::optional<int> newest_number(FileSystem& files, const SiteDatabase& db) {
    const std::string name = formats::newest_file_name(db.name);
    if (!files.exists("", name))
        return std::nullopt;
    std::vector<std::string> lines = files.read_lines(name);
    if (lines.empty())
        return std::nullopt;
    // Only a line that plainly names a file of the ring: the listings' any
    // text would make a start that the view could not link to.
    std::optional<int> number = formats::newest_file_number(lines[0]);
    if (!number || *number > db.ring_last)
        return std::nullopt;
    return number;
}

std::vector<std::string> index_lines(FileSystem& files, const SiteDatabase& db,
                                     int digit) {
    formats::Database where = files_of(db);
    // Makes one character of the digit, 3 giving '3', so `digit` must be from 0 to 9.
    char d = static_cast<char>('0' + digit);
    if (!files.exists(where.dir, where.index_name(d)))
        return {};
    return files.read_lines(where.index_path(d));
}

std::vector<bool> data_files(FileSystem& files, const SiteDatabase& db) {
    formats::Database where = files_of(db);
    // Indexed by file number, and ring_last is itself a valid number, hence the + 1: a last number
    // of 299 needs 300 places. The test below keeps files numbered beyond the ring from writing
    // past the end.
    std::vector<bool> present(static_cast<std::size_t>(db.ring_last) + 1, false);
    for (const std::string& name : files.find(where.dir, where.data_pattern())) {
        std::optional<int> number = where.data_number(name);
        if (number && *number <= db.ring_last)
            present[static_cast<std::size_t>(*number)] = true;
    }
    return present;
}

std::unique_ptr<InputFile> open_data_if_there(FileSystem& files, const SiteDatabase& db,
                                              int number) {
    formats::Database where = files_of(db);
    return files.open_existing(where.dir, where.data_name(formats::file_tag(number)));
}

std::unique_ptr<InputFile> open_data(FileSystem& files, const SiteDatabase& db,
                                     int number) {
    return files.open_input(data_path(db, number));
}

// open_data opens exactly this path, so a message that quotes it names the file that was tried.
std::string data_path(const SiteDatabase& db, int number) {
    return files_of(db).data_path(formats::file_tag(number));
}

}  // namespace quelvan::web
