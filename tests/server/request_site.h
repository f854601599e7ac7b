// The site of the server's request tests, run in this process on files
// held in memory: QUELVAN.CFG built from a Config, a door file USER1.BAT
// that opens TECH, and an empty DB/ where TECH's files live. A test either
// drives a Site by hand or states a RequestCase: the files laid out before
// the run, the request line, the exit status and the files after it (the
// reply file among them), compared byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/site_builder.h"
#include "support/site_runs.h"

namespace quelvan::test::requests {

inline const std::string kStars = "********************";
inline const std::string kBanner =
    "Quelvan V2.13G, Real time server for packet radio text databases";

inline std::string pad(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// One configuration record of a door file: name field, use count, one
// blank, the last-file field and the saved search string, each field
// blank-padded and the trailing blanks kept.
inline std::string record(const std::string& name, const std::string& used,
                          const std::string& last_file, const std::string& search) {
    return padded_door_record(name, used, last_file, search);
}

// A door file that opens `db`, its section's label and the server's
// argument written as `db` stands (not padded to four).
inline std::string door_file(const std::string& db,
                             const std::vector<std::string>& records) {
    return crlf(
        join({{"@GOTO " + db}, records, door_section_lines(db, "QUELVAN !" + db)}));
}

// The values of QUELVAN.CFG, one per line, then the database sections.
struct Config {
    std::string site = "Test Site";
    std::string text_dir = " ";
    std::string door_dir = " ";
    std::string maximum = "10";
    std::string tail = "none";
    std::vector<std::string> sections = {"NEWS NEWSDB/", "500", "TECH DB/", "1000",
                                         "EOF"};

    Config& with_site(std::string v) { return set(site, std::move(v)); }
    Config& with_text_dir(std::string v) { return set(text_dir, std::move(v)); }
    Config& with_door_dir(std::string v) { return set(door_dir, std::move(v)); }
    Config& with_maximum(std::string v) { return set(maximum, std::move(v)); }
    Config& with_tail(std::string v) { return set(tail, std::move(v)); }
    Config& with_sections(std::vector<std::string> v) {
        sections = std::move(v);
        return *this;
    }

  private:
    Config& set(std::string& field, std::string v) {
        field = std::move(v);
        return *this;
    }
};

inline std::string config_text(const Config& c) {
    std::vector<std::string> lines = {c.site, c.text_dir, c.door_dir, c.maximum, c.tail};
    lines.insert(lines.end(), c.sections.begin(), c.sections.end());
    return crlf(lines);
}

// The lines that close a data file copied into the reply.
inline std::string eof_block(const std::string& db, const std::string& tag) {
    return crlf({"", "============== End of file " + db + tag + " ==============", ""});
}

// The block for a data file that cannot be read.
inline std::string missing_block(const std::string& name, const std::string& db) {
    return crlf({kStars, name + " is not available",
                 "Did you request it properly ? Enter " + db + " ? for help", kStars,
                 ""});
}

inline std::string what_reply(const std::string& db) {
    return crlf({"*** What?", db + " ? for help"});
}

// An ERROR.LOG entry of the server.
inline std::string error_entry(int number, const std::string& message,
                               const std::string& last_file) {
    return error_record("Quelvan", number, message, last_file);
}

// Whether a line of the console holds `text`.
inline bool console_holds(const InProcessRun& run, const std::string& text) {
    for (const auto& line : run.console) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// A file's bytes in a RequestCase that stand for "no such file" (before
// the run: remove it; after: it must not exist) or for a directory.
inline const std::string kMissing = "(no such file)";
inline const std::string kDirectory = "(a directory)";

using FileList = std::vector<std::pair<std::string, std::string>>;

// The default site, with its files in memory.
class Site {
  public:
    explicit Site(Config config = {}) : cfg(std::move(config)), site_(SiteBuilder()) {
        write_config();
        write("USER1.BAT", door_file("TECH", {record("TECH", "1", "", "")}));
        mkdir("DB");
    }

    Config cfg;

    void write_config() { write("QUELVAN.CFG", config_text(cfg)); }

    InProcessRun run(const std::string& line) { return site_.quelvan(line); }
    // The reply file's bytes, "" when it is missing.
    std::string reply(const std::string& name = "USER1.OUT") const { return read(name); }

    void write(const std::string& path, const std::string& bytes) {
        site_.write(path, bytes);
    }
    std::string read(const std::string& path) const {
        return site_.read(path).value_or("");
    }
    bool exists(const std::string& path) const { return site_.exists(path); }
    void remove(const std::string& path) {
        site_.remove(path);
        site_.file_system().dirs.erase(path);
    }
    void mkdir(const std::string& path) { site_.file_system().dirs.insert(path); }
    // Applies one entry of a RequestCase's files before the run.
    void put(const std::string& path, const std::string& bytes) {
        if (bytes == kMissing)
            remove(path);
        else if (bytes == kDirectory)
            mkdir(path);
        else
            write(path, bytes);
    }
    // The bare names of the files and directories directly in `dir` ("" is
    // the site's top), sorted.
    std::vector<std::string> list(const std::string& dir = "") const {
        const std::string prefix = dir.empty() ? "" : dir + "/";
        std::set<std::string> names;
        auto take = [&](const std::string& path) {
            if (path.size() <= prefix.size() ||
                path.compare(0, prefix.size(), prefix) != 0)
                return;
            const std::string rest = path.substr(prefix.size());
            names.insert(rest.substr(0, rest.find('/')));
        };
        for (const auto& [path, bytes] : site_.files())
            take(path.back() == '/' ? path.substr(0, path.size() - 1) : path);
        return {names.begin(), names.end()};
    }
    FileMap files() const { return site_.files(); }

  private:
    InProcessSite site_;
};

// One run: the configuration, the files before it (on top of the default
// site, in this order), the request line, the files after it (the reply
// among them) and the exit status.
struct RequestCase {
    const char* name;
    Config cfg;
    FileList before;
    std::string request;
    FileList after;
    int status = 0;
};

inline void check(const RequestCase& c) {
    Site s(c.cfg);
    for (const auto& [path, bytes] : c.before)
        s.put(path, bytes);
    const InProcessRun r = s.run(c.request);
    EXPECT_EQ(r.status, c.status);
    for (const auto& [path, bytes] : c.after) {
        if (bytes == kMissing)
            EXPECT_FALSE(s.exists(path)) << path;
        else
            EXPECT_EQ(s.read(path), bytes) << path;
    }
}

inline std::string case_name(const ::testing::TestParamInfo<RequestCase>& info) {
    return info.param.name;
}

}  // namespace quelvan::test::requests
