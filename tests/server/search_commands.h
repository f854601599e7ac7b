// The site of the search command tests, run in this process on files held
// in memory: one database (TECH by default) whose files live in DB/, a
// door file USER1.BAT with the database's record, and reply name U1. A
// test drives a Site by hand or states a SearchCase; whole reply files and
// read state files are compared byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/search_site.h"
#include "support/site_builder.h"
#include "support/site_runs.h"

namespace quelvan::test::search_commands {

inline const std::string& kHeadingLine = search::kFileHeading;

// The lines that close a search which listed something.
inline std::vector<std::string> closing_with_hint() {
    return search::closing_lines();
}

using search::max_warning;

inline void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

inline std::string index_heading(const std::string& db, const std::string& search) {
    return crlf({"A search of the selected " + db +
                     " data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                 "for { " + search + " } found the following "});
}

// A site with one database (TECH by default) whose files live in DB/, a door
// file USER1.BAT with the database's record, and reply name U1, run in
// this process on files held in memory.
class Site {
  public:
    explicit Site(const std::string& maximum = "5", const std::string& tail = "NONE",
                  const std::string& sections = "TECH DB/\r\n1000\r\n")
        : site_(SiteBuilder()
                    .file("QUELVAN.CFG", "Test Site\r\n \r\n \r\n" + maximum + "\r\n" +
                                             tail + "\r\n" + sections + "EOF\r\n")
                    .dir("DB")) {}

    // The door file with a record for `key` (four characters, blank padded)
    // and the given saved search string in column 25.
    void door(const std::string& saved = "", const std::string& key = "TECH") {
        // The record keeps its blanks; the section's label and the server's
        // argument stand as `key` is written.
        const std::string record = padded_door_record(key.substr(0, 4), "1", "", saved);
        site_.write("USER1.BAT",
                    crlf(join({{"@GOTO " + key, record},
                               door_section_lines(key, "QUELVAN !" + key)})));
    }

    void state(const std::vector<std::string>& entries,
               const std::string& owner = "USER1", const std::string& db = "TECH") {
        site_.write("U1.NXT", read_state_text(owner, db, entries));
    }

    void file(const std::string& name, const std::string& content) {
        site_.write(name, content);
    }
    void mkdir(const std::string& name) { site_.file_system().dirs.insert(name); }

    // Runs the server on "!db @U1 <USER1> *command" and returns the exit status.
    int run(const std::string& command, const std::string& db = "TECH") {
        return run_line("!" + db + " @U1 <USER1> *" + command);
    }
    int run_line(const std::string& tail) { return site_.quelvan(tail).status; }

    std::string reply() const { return mask_clock(read("U1.OUT")); }
    std::string nxt() const { return read("U1.NXT"); }
    bool has(const std::string& name) const { return site_.exists(name); }
    // A file's bytes, "" when it is missing.
    std::string read(const std::string& name) const {
        return site_.read(name).value_or("");
    }

  private:
    InProcessSite site_;
};

inline std::string owner_state(const std::vector<std::string>& entries) {
    return read_state_text("USER1", "TECH", entries);
}

// The usual index line: tag, three blanks, call sign and comma, eight blanks,
// subject.
inline std::string line(const std::string& tag, const std::string& call,
                        const std::string& subject) {
    return tag + "   " + call + "," + std::string(8, ' ') + subject;
}

// One case of a search: the site's configuration and door record, the
// files laid out before the run, the read state file (when there is one),
// the command, and the reply and read state file after it. kUnchecked
// leaves a file unchecked; kMissing says it must not exist.
struct Config {
    std::string maximum = "5";
    std::string tail = "NONE";
    std::string sections = "TECH DB/\r\n1000\r\n";
};

struct Door {
    std::string saved;
    std::string key = "TECH";
};

inline const std::string kUnchecked = "(not checked)";
inline const std::string kMissing = "(no such file)";

struct SearchCase {
    const char* name;
    Config config;
    std::optional<Door> door;
    std::vector<std::pair<std::string, std::string>> files;
    std::optional<std::vector<std::string>> state;
    std::string command;
    std::string reply;
    std::string read_list;
};

// The data file of file number `number` in DB/.
inline std::string data_file(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "DB/TECH.%03d", number);
    return name;
}

inline void check(const SearchCase& c) {
    Site site(c.config.maximum, c.config.tail, c.config.sections);
    if (c.door)
        site.door(c.door->saved, c.door->key);
    for (const auto& [name, bytes] : c.files)
        site.file(name, bytes);
    if (c.state)
        site.state(*c.state);
    ASSERT_EQ(site.run(c.command), 0);
    if (c.reply != kUnchecked) {
        EXPECT_EQ(site.reply(), c.reply);
    }
    if (c.read_list == kMissing) {
        EXPECT_FALSE(site.has("U1.NXT"));
    } else if (c.read_list != kUnchecked) {
        EXPECT_EQ(site.nxt(), c.read_list);
    }
}

inline std::string case_name(const ::testing::TestParamInfo<SearchCase>& info) {
    return info.param.name;
}

}  // namespace quelvan::test::search_commands
