// Where the site directory is, for the programs a sysop starts by hand
// (dbfile, and bbshost's own commands): one rule, in this order.
//
//   1. --site DIR on the command line;
//   2. else the environment variable QUELVAN_SITE, when it is set and not
//      empty (the web view reads the same variable);
//   3. else the current directory, when it holds the server's
//      configuration file (QUELVAN.CFG, in any case);
//   4. else kDefaultSiteDirectory, the site of the Debian package's
//      service units, when it is a directory;
//   5. else the current directory after all, so that the program says
//      there what is missing.
//
// The rule only chooses; the caller enters the directory (Disk::chdir)
// before it looks at any file, so that nothing it has cached belongs to
// another directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvan {

class Disk;

inline constexpr const char* kSiteVariable = "QUELVAN_SITE";
inline constexpr const char* kDefaultSiteDirectory = "/srv/quelvan";

enum class SiteSource {
    Flag,              // --site DIR
    Environment,       // QUELVAN_SITE
    CurrentDirectory,  // it holds the configuration file, or nothing else was found
    Default,           // kDefaultSiteDirectory
};

struct SiteLocation {
    std::string dir;  // "." for the current directory
    SiteSource source = SiteSource::CurrentDirectory;
};

// The site by the rule above. `flag` is the value of --site when given,
// `variable` that of QUELVAN_SITE when set; `config_file` is the name of
// the server's configuration file, looked for in the current directory
// exactly and then without regard to ASCII case, straight on `disk` (no
// look-up is kept).
SiteLocation locate_site(Disk& disk, const std::optional<std::string>& flag,
                         const std::optional<std::string>& variable,
                         std::string_view config_file);

// QUELVAN_SITE from the process's environment, when set.
std::optional<std::string> site_variable();

// How the site was chosen, for messages: "--site", "QUELVAN_SITE", "the
// current directory", "the default".
std::string site_source_words(SiteSource source);

}  // namespace quelvan
