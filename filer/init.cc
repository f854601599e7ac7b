// dbfile init: a new site that answers DOOR I at once.
#include <cstring>
#include <ostream>

#include "common/files.h"
#include "filer/site_commands.h"
#include "filer/site_paths.h"
#include "formats/help_files.h"
#include "formats/shared_settings.h"
#include "formats/site_config_edit.h"

namespace quelvan::filer {

using namespace formats;

namespace {

// Bytes 32 to 126 and 128 to 255 pass, so letters outside ASCII are accepted while tabs and line
// ends are not. An empty text passes too, which is why check_site_name tests for that separately.
bool printable_line(std::string_view text) {
    for (char c : text) {
        // Plain char may be signed: byte 0xE9 would then be -23 and fall below 32, so it is
        // compared as 233.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127)
            return false;
    }
    return true;
}

std::string door_help(std::string_view site) {
    return "The door manager of " + std::string(site) +
           " opens and closes its databases.\r\n"
           "\r\n"
           "DOOR I                 the databases and your own settings\r\n"
           "DOOR GOTO name         open a database\r\n"
           "DOOR GOTO name words   open it and keep the words for MINE\r\n"
           "DOOR EXIT              close the open database\r\n"
           "DOOR HELP              this text\r\n"
           "\r\n"
           "Once a database is open, enter HELP for its own commands.\r\n";
}

// The name of the site: one printable line of at most 60 characters.
void check_site_name(const Args& args, std::vector<std::string>& problems) {
    std::string site = args.value("--name");
    if (!args.has("--name") || site.empty())
        problems.push_back(
            "init needs --name SITE, the name of the BBS (for example "
            "--name \"N0BBS\")");
    else if (!printable_line(site) || site.size() > 60)
        problems.push_back(
            "the site name must be one line of at most 60 printable "
            "characters");
}

// The directory as typed, when it is there: a directory that holds
// nothing (one that cannot be read counts as holding something), so that
// no file of the sysop's is replaced.
void check_site_directory(Disk& disk, const std::string& dir,
                          std::vector<std::string>& problems) {
    FileInfo info;
    // A failing stat is taken to mean that the directory is new. If something else is in the way,
    // making the directory in make_site is where it shows.
    if (disk.stat(dir, info) != 0)
        return;
    // The callback does not look at names, so a single hidden file is enough to make the directory
    // count as holding something.
    bool empty = true;
    if (info.kind != FileKind::Directory)
        problems.push_back(dir +
                           " exists and is not a directory; give a new or empty "
                           "directory");
    else if (disk.list(dir, [&](const std::string&, FileKind) { empty = false; }) != 0 ||
             !empty)
        problems.push_back(dir +
                           " is not empty; init makes a site in a new or empty "
                           "directory, so that no file of yours is replaced");
}

// The site's directories, as typed, and the files that make it answer.
int make_site(const std::string& dir, const std::string& site, Env& env) {
    std::string root = dir.back() == '/' ? dir : dir + "/";
    // The empty entry makes the site directory itself, ahead of those inside it. The first failure
    // ends the run with the path and the system's reason, and directories made before it stay.
    for (const char* sub : {"", kSiteDoorDir, kSiteTextDir, "db/"}) {
        if (int error = make_directories_as_written(env.files.disk(), root + sub))
            return refuse_change(
                env, {"cannot make the directory " + root + sub + ": " +
                      std::strerror(error) + "; check that you may write there"});
    }
    // The files come after all the directories, so that each has a place to go. They are written
    // with Truncate where file_texts uses Replace: the directory was found new or empty, so there
    // is no earlier content to keep whole.
    write_whole_file(env.files, root + kQuelvanConfigFile, new_server_config(site),
                     WriteMode::Truncate);
    write_whole_file(env.files, root + kVorlenConfigFile, new_door_config(site),
                     WriteMode::Truncate);
    write_whole_file(
        env.files, root + kClosedDoorText,
        "No database door is open.\r\n"
        "Enter DOOR I to see the databases, or DOOR GOTO name to open one.\r\n",
        WriteMode::Truncate);
    write_whole_file(env.files, root + kSiteDoorDir + kDoorHelpFile, door_help(site),
                     WriteMode::Truncate);
    // For the site N0BBS this file holds "73 de N0BBS" and CR LF.
    write_whole_file(env.files, root + kSiteDoorDir + kDoorTrailerFile,
                     "73 de " + site + "\r\n", WriteMode::Truncate);
    write_whole_file(env.files, root + kSharedSettingsFile, new_shared_settings(),
                     WriteMode::Truncate);
    return exit_status::ok;
}

}  // namespace

// The caller must have made sure that there is at least one word, since the first is taken as the
// directory without a test.
int init_site(const Args& args, Env& env) {
    const std::string& dir = args.words[0];
    std::vector<std::string> problems;
    check_site_name(args, problems);
    check_site_directory(env.files.disk(), dir, problems);
    // Both checks have run by now, so a bad name and a bad directory are reported together, and
    // nothing has been made on the disk yet.
    if (!problems.empty())
        return refuse_change(env, problems);
    std::string site = args.value("--name");
    // make_site has already told the reason through refuse_change, so its status is passed on
    // without another message.
    if (int status = make_site(dir, site, env); status != exit_status::ok)
        return status;
    env.console.out(
        cat("dbfile: made the site ", site, " in ", dir, "\n", "dbfile: next, in ", dir,
            ": dbfile create NAME --description TEXT, then dbfile add or import\n"));
    return exit_status::ok;
}

}  // namespace quelvan::filer
