/*
 * Holds one table of the kinds of file a site has, each with its name, folder, writers and a
 * description. Most names come from the constants and naming functions of the other format
 * headers, called with placeholder words for the call sign or database, so the table follows a
 * change made there. The table is built on the first call of site_files, and user_session_suffixes
 * picks from it the endings of the per-user files in one folder.
 */
#include "formats/site_files.h"

#include "common/execution_error.h"
#include "common/reply.h"
#include "common/temporary_names.h"
#include "formats/door_file.h"
#include "formats/help_files.h"
#include "formats/index_file.h"
#include "formats/listing_state.h"
#include "formats/lock_files.h"
#include "formats/newest_number.h"
#include "formats/pending_texts.h"
#include "formats/quelvan_config.h"
#include "formats/read_state.h"
#include "formats/shared_settings.h"
#include "formats/vorlen_config.h"

namespace quelvan::formats {

namespace {

using NameOf = std::string (*)(std::string_view);

// The values are positional and must keep the order of SiteFile's members: here the file is not
// per user, has no user suffix and is no lock.
SiteFile shared(std::string name, SiteFolder folder, unsigned writers,
                std::string description) {
    return {std::move(name), folder, false, "", false, writers, std::move(description)};
}

// Calls name_of twice: with kCallWord for the name to show, and with an empty base for the suffix
// alone, which for read_state_file_name is ".NXT". This works for naming functions that put the
// base first and add a fixed ending.
SiteFile of_user(NameOf name_of, SiteFolder folder, unsigned writers,
                 std::string description) {
    return {name_of(kCallWord),    folder, true, name_of(""), false, writers,
            std::move(description)};
}

// Takes its own copy and marks it, so it can wrap the result of either shared or of_user.
SiteFile as_lock(SiteFile file) {
    file.lock = true;
    return file;
}

std::vector<SiteFile> make_table() {
    // data_name and index_name are members of Database, so one is made up with the placeholder as
    // its name.
    const Database db{"", std::string(kNameWord)};
    const std::string name(kNameWord);
    // Writers are bits joined with "|", since several programs may write the same file. The name
    // of a waiting text is pending_file_name(1) with its first five characters replaced by
    // "nnnnn", so that entry depends on the number filling exactly five places. The order of the
    // entries is also the order in which user_session_suffixes returns its suffixes.
    return {
        shared(kQuelvanConfigFile, SiteFolder::Site, kBySysop | kByFiler,
               "the server's settings and the database sections"),
        shared(kVorlenConfigFile, SiteFolder::Site, kBySysop | kByFiler,
               "the door manager's settings and the databases it offers"),
        shared(kSharedSettingsFile, SiteFolder::Site, kBySysop | kByFiler,
               "optional: what every program shares (code page, bbshost's log, time "
               "limits)"),
        shared(db.data_name(".nnn"), SiteFolder::Database, kByFiler,
               "a text of the database, numbered nnn"),
        shared(db.index_name('d'), SiteFolder::Database, kByFiler,
               "the index lines of the texts d00 to d99"),
        shared(newest_file_name(name), SiteFolder::Site, kByFiler,
               "the number of the database's newest text"),
        shared(database_help_file(name), SiteFolder::Text, kBySysop | kByFiler,
               "the database's help text"),
        shared(database_trailer_file(name), SiteFolder::Text,
               kBySysop | kByFiler | kByServer,
               "the trailer of the database's replies; made empty when missing"),
        shared(kDoorHelpFile, SiteFolder::Door, kBySysop | kByFiler,
               "the door manager's help text"),
        shared(kDoorTrailerFile, SiteFolder::Door, kBySysop | kByFiler | kByDoorManager,
               "the door help's trailer; made empty when missing"),
        shared(kClosedDoorText, SiteFolder::Site, kBySysop | kByFiler,
               "the reply to a user whose door is closed"),
        of_user(door_file_name, SiteFolder::Door, kByDoorManager | kByServer,
                "the user's door file: the open database and the user's settings"),
        of_user(read_state_file_name, SiteFolder::Site, kByServer,
                "the user's read list, for NEXT and ALL"),
        of_user(listing_state_file_name, SiteFolder::Site, kByServer,
                "where the user's last listing stopped, for MORE"),
        of_user(reply_file_name, SiteFolder::Site, kByServer | kByDoorManager,
                "the reply to the user's last command; bbshost removes it once sent"),
        shared(kCopyMessageFile, SiteFolder::Site, kByHost,
               "the message of the closed door's COPY; nothing reads it"),
        shared(kErrorLogFile, SiteFolder::Site, kByServer | kByDoorManager,
               "a record of each run that failed"),
        as_lock(of_user(user_lock_file_name, SiteFolder::Site, kByHost,
                        "the user's lock while bbshost runs one of the user's commands")),
        as_lock(shared(database_lock_file_name(name), SiteFolder::Database, kByFiler,
                       "the database's lock while dbfile changes it")),
        as_lock(shared(config_lock_file_name(), SiteFolder::Site, kByFiler,
                       "the lock of a change to the configuration files")),
        shared("nnnnn" + pending_file_name(1).substr(5), SiteFolder::Pending, kByFiler,
               "a text sent by mail that waits for the sysop's say"),
        as_lock(
            shared(kPendingLockFile, SiteFolder::Pending, kByFiler,
                   "the lock of the waiting texts while dbfile numbers or takes one")),
        shared(temporary_template(kFileWord), SiteFolder::Beside,
               kByServer | kByDoorManager | kByHost | kByFiler,
               "the new content of FILE while it is rewritten; renamed over it"),
    };
}

}  // namespace

const std::vector<SiteFile>& site_files() {
    // A static local is initialized once, even with several threads calling, and later calls
    // return a reference to the same table.
    static const std::vector<SiteFile> table = make_table();
    return table;
}

std::vector<std::string> user_session_suffixes(SiteFolder folder) {
    std::vector<std::string> suffixes;
    for (const SiteFile& file : site_files()) {
        // The user's lock is per user as well, so the lock test is what keeps it out. For
        // SiteFolder::Site this leaves the read state, listing state and reply suffixes; for
        // SiteFolder::Door, only that of the door file.
        if (file.per_user && !file.lock && file.folder == folder)
            suffixes.push_back(file.user_suffix);
    }
    return suffixes;
}

}  // namespace quelvan::formats
