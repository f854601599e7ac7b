// dbfile list: the texts of a database, newest first; without a name,
// the databases of the site with the count of their texts and the newest
// number.
#include <ostream>

#include "common/code_page.h"
#include "common/files.h"
#include "common/text.h"
#include "filer/database.h"
#include "filer/entries.h"
#include "filer/filing.h"
#include "filer/newest.h"
#include "filer/shown_text.h"
#include "filer/site_commands.h"
#include "filer/site_paths.h"
#include "filer/site_settings.h"
#include "formats/index_file.h"
#include "formats/index_line.h"
#include "formats/quelvan_config.h"
#include "formats/shared_settings.h"
#include "formats/vorlen_config.h"

namespace quelvan::filer {

namespace {

// The texts of the database: index lines of their own place whose data
// file is there.
std::size_t count_texts(FileSystem& files, const Target& target) {
    std::size_t count = 0;
    for (const auto& [number, line] : index_entries(files, target)) {
        (void)line;
        // list_texts makes the same test, so an index line whose data file is gone is neither
        // counted here nor listed there.
        if (files.exists(target.db.dir, target.db.data_name(formats::file_tag(number))))
            ++count;
    }
    return count;
}

// One line for each section of QUELVAN.CFG, in its order: the name, the
// texts it holds and the newest number, the directory, and the
// description VORLEN.CFG gives it.
int list_databases(Env& env) {
    // Both files are needed before anything is read: one gives the sections, the other their
    // descriptions. The first one missing is named and ends the command.
    for (const char* config : {formats::kQuelvanConfigFile, formats::kVorlenConfigFile}) {
        if (!env.files.exists("", config)) {
            env.console.line(cat("dbfile: no ", config,
                                 " here; run dbfile list in the site directory, or "
                                 "give --site DIR"));
            return exit_status::refused;
        }
    }
    SiteSettings site = site_settings(env.files.read_lines(formats::kQuelvanConfigFile),
                                      env.files.read_lines(formats::kVorlenConfigFile));
    // A site without databases is a valid state, so this ends with ok, unlike a missing
    // configuration file.
    if (site.server.sections.empty()) {
        env.console.line(
            "dbfile: the site has no database yet; dbfile create NAME --description TEXT "
            "makes one");
        return exit_status::ok;
    }
    Shown shown(env.files);
    for (const auto& section : site.server.sections) {
        // The key is trimmed and raised to upper case before the lookup, so "news " is looked for,
        // and shown, as "NEWS".
        std::string name = upper(trim_right(section.key));
        const formats::DoorEntry* entry = find_entry(site.door, name);
        // The description is what follows the name field in the entry. substr throws when it
        // starts past the end, so the start is held to the text's length, and an entry shorter
        // than the field gives an empty description.
        std::string offered =
            entry ? std::string(trim(
                        std::string_view(entry->text)
                            .substr(std::min(entry->text.size(), formats::kNameField))))
                  : std::string("(not offered: VORLEN.CFG has no entry for it)");
        Target target;
        std::string held;
        // The order matters: the directory in `target` is looked at only once open_database has
        // succeeded. A database that fails either test still gets its line, and the loop goes on
        // to the next.
        if (!open_database(env.files, name, target).empty() ||
            !real_directory(env.files, target.db.dir)) {
            held = "its directory is missing";
        } else {
            std::size_t texts = count_texts(env.files, target);
            Newest newest = read_newest(env.files, target);
            held = cat(texts, texts == 1 ? " text" : " texts");
            // The number is left out when no text is there or the newest-number file is absent or
            // unreadable. One text filed as 42 gives "1 text, newest 042".
            if (texts > 0 && newest.present && newest.problem.empty())
                held += ", newest " + number_digits(newest.number);
        }
        env.console.out(cat(pad_right(name, formats::kNameField), "  ", held, "  ",
                            env.files.real_path(plain_prefix(section.dir)), "  ",
                            shown(offered), "\n"));
    }
    return exit_status::ok;
}

}  // namespace

int list_texts(const Args& args, Env& env) {
    if (args.words.empty())
        return list_databases(env);
    Target target;
    std::string problem = open_database(env.files, args.words[0], target);
    if (!problem.empty()) {
        env.console.text(cat("dbfile: ", problem, "\n"));
        return exit_status::refused;
    }
    Newest newest = read_newest(env.files, target);
    // The newest number is used only when it was read without a problem and lies within the ring.
    // If the ring ends at 299 and the file says 350, the walk starts at 299, so a damaged
    // newest-number file changes the order of the list but does not stop it.
    int start =
        newest.present && newest.problem.empty() && newest.number <= target.last_in_ring
            ? newest.number
            : target.last_in_ring;
    auto entries = index_entries(env.files, target);
    Shown as_shown(env.files);
    std::size_t shown = 0;
    // The order comes from newest_first and not from `entries`, which is only looked up by number.
    // Numbers without an index line or a data file are passed over, so gaps in the ring do not
    // show.
    for (int number : newest_first(start, target)) {
        auto found = entries.find(number);
        if (found == entries.end() ||
            !env.files.exists(target.db.dir,
                              target.db.data_name(formats::file_tag(number))))
            continue;
        std::string call = entry_call(found->second);
        // Taking the larger size means the call is padded but never cut: "N0BBS" gets five spaces,
        // and a call of twelve characters stays whole.
        call.resize(std::max<std::size_t>(call.size(), 10), ' ');
        env.console.out(cat(number_digits(number), "  ", as_shown(call), " ",
                            as_shown(entry_subject(found->second)), "\n"));
        ++shown;
    }
    if (shown == 0)
        env.console.text(cat("dbfile: ", target.db.name, " holds no texts yet\n"));
    return exit_status::ok;
}

}  // namespace quelvan::filer
