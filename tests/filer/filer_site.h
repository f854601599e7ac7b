// A site directory for the filer's tests: QUELVAN.CFG with the databases
// TECH (in tech/) and WX (in wx/) of chosen capacities (and JUNK after the
// end marker), a door file for USER1 so that quelvan can be asked about
// TECH, and ways of running the built dbfile and quelvan in it. The same
// site held in memory, for runs of dbfile in this process, is
// MemoryFilerSite (memory_site.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/site_builder.h"

namespace quelvan::test {

// The files of a site that tell what it holds: directories, and the lock
// files that dbfile leaves (NAME.LCK, empty, never removed), hold nothing
// and are left out, so that "nothing was changed" compares the content of
// the site.
inline std::map<std::string, std::string> contents_of(const FileMap& all) {
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : all) {
        bool lock = name.size() > 4 && name.compare(name.size() - 4, 4, ".LCK") == 0;
        if (name.back() != '/' && !lock)
            files[name] = bytes;
    }
    return files;
}

// Every file under a directory, by its path relative to it, with its
// bytes, as contents_of keeps them.
inline std::map<std::string, std::string> snapshot(const std::string& root) {
    return contents_of(snapshot_of(root));
}

// The index line dbfile writes: tag, three blanks, the call sign and its
// comma from column 8, the subject from column 23.
inline std::string filed_line(std::string_view tag, std::string_view call,
                              std::string_view subject) {
    return index_line(tag, call, subject);
}

// The site of the filer's tests, with TECH and WX of these capacities.
inline SiteBuilder filer_site(std::string_view tech_capacity = "1000",
                              std::string_view wx_capacity = "500") {
    SiteBuilder site;
    site.quelvan_cfg({"GB7XYZ", "TEXT\\", "DOORS\\", "20", "NONE", "TECH TECH\\",
                      std::string(tech_capacity), "WX   WX/", std::string(wx_capacity),
                      "EOF", "JUNK JUNK\\", "1000"})
        .dir("tech")
        .dir("wx")
        .dir("text")
        .file("doors/USER1.BAT", door_file_text("TECH", {door_record("TECH")}));
    return site;
}

// The site on disk, for runs of the built programs.
class FilerSite {
  public:
    explicit FilerSite(std::string_view tech_capacity = "1000",
                       std::string_view wx_capacity = "500") {
        filer_site(tech_capacity, wx_capacity).lay_out(dir);
    }

    RunResult dbfile(const std::vector<std::string>& args,
                     std::string_view input = "") const {
        return run_program(program_path("dbfile"), args, dir.path(), input);
    }

    RunResult add(std::string_view db, std::string_view from, std::string_view subject,
                  std::string_view text) const {
        return dbfile({"add", std::string(db), "--from", std::string(from), "--subject",
                       std::string(subject)},
                      text);
    }

    // Asks quelvan a TECH command as USER1 and returns the reply file.
    std::string ask(std::string_view command) const {
        RunResult run = run_request(
            "quelvan", "!TECH @USER1 <USER1> *" + std::string(command), dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        return mask_clock(dir.read("USER1.OUT"));
    }

    std::map<std::string, std::string> files() const { return snapshot(dir.path()); }

    TempDir dir;
};

}  // namespace quelvan::test
