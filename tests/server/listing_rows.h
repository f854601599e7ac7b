// LIST, LAST, MINE and MORE run in this process on a site held in memory:
// QUELVAN.CFG with one database whose files are in DB/, the door file
// DOOR1.BAT in the current directory, and the reply name U1. The index
// lines here are short (".457 K1ABC, Subject 457"), so that the columns of
// a shown line and of the door file's last file mark are easy to follow.
// Whole reply, read state, listing state and door files are compared.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/site_builder.h"
#include "support/site_runs.h"

namespace quelvan::test::rows {

using Lines = std::vector<std::string>;

inline const char kMoreLine[] = "To obtain older listings enter MORE at this time";
inline const char kNoMoreLine[] = "No more listings are available";
inline const char kNoMoreFound[] = "No more found";
inline const std::string kLaunch = server_section_lines("TECH")[2];

inline std::string tag(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%03d", n);
    return buf;
}

// An index line of file n: the tag, a blank, the call sign and a subject.
inline std::string idx(int n, const std::string& call = "K1ABC") {
    return tag(n) + " " + call + ", Subject " + std::to_string(n);
}

// The shown line of an index line whose shown number is n.
inline std::string shown_of(int n, const std::string& line) {
    std::string number = std::to_string(n);
    while (number.size() < 4)
        number += ' ';
    return number + line.substr(4);
}

inline std::string shown(int n, const std::string& call = "K1ABC") {
    return shown_of(n, idx(n, call));
}

inline std::string first14(const std::string& line) {
    return line.substr(0, 14);
}

// A number as a line of the listing state file.
inline std::string num(int n) {
    return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n) + " ";
}

inline std::string banner(int n) {
    return " ***** DOOR1 Has previously listed data up to record  " + std::to_string(n) +
           " *****";
}

// Index lines for the numbers lo..hi in ascending order (line 1 is lo).
inline Lines span(int lo, int hi, const std::string& call = "K1ABC") {
    Lines out;
    for (int n = lo; n <= hi; ++n)
        out.push_back(idx(n, call));
    return out;
}

// Index lines lo..hi with W1AW on the numbers in `w1aw`, K1ABC elsewhere.
inline Lines mixed(int lo, int hi, const std::set<int>& w1aw) {
    Lines out;
    for (int n = lo; n <= hi; ++n)
        out.push_back(idx(n, w1aw.count(n) ? "W1AW" : "K1ABC"));
    return out;
}

// Shown lines from hi down to lo, added to `out`.
inline void add_shown(Lines& out, int hi, int lo, const std::string& call = "K1ABC") {
    for (int n = hi; n >= lo; --n)
        out.push_back(shown(n, call));
}

inline void add_tags(Lines& out, int hi, int lo) {
    for (int n = hi; n >= lo; --n)
        out.push_back(tag(n));
}

// The shown lines hi down to lo followed by `closing`.
inline std::string listed(int hi, int lo, const char* closing = kMoreLine) {
    Lines reply;
    add_shown(reply, hi, lo);
    reply.push_back(closing);
    return crlf(reply);
}

inline std::string nxt_of(const Lines& tags, const std::string& db = "TECH") {
    return read_state_text("DOOR1", db, tags);
}

inline std::string nxt_range(int hi, int lo) {
    Lines tags;
    add_tags(tags, hi, lo);
    return nxt_of(tags);
}

inline std::string mor_of(int position, int resume, int banner_state,
                          const std::string& db = "TECH") {
    return listing_state_text("DOOR1", db,
                              {num(position), num(resume), num(banner_state)});
}

// The door file: the GOTO line, the records and the server's section; the
// last line ends in CR LF unless `final_crlf` is false.
inline std::string door_text(const Lines& records, bool final_crlf = true) {
    std::string text = door_file_text("TECH", records);
    if (!final_crlf)
        text.resize(text.size() - 2);
    return text;
}

// A TECH record with the last file mark (fourteen characters) from column
// 11 and the search string from column 25, trailing blanks dropped.
inline std::string record_with(const std::string& last14,
                               const std::string& search = "") {
    return door_record("TECH", "1", last14, search);
}

// The door file after a listing whose first line examined was `line`.
inline std::string door_marked(const std::string& line, const std::string& search = "") {
    return door_text({record_with(first14(line), search)});
}

class Site {
  public:
    // `section` is the database's line of QUELVAN.CFG ("TECH DB/" unless
    // given).
    explicit Site(const std::string& capacity = "1000", const std::string& tail = "NONE",
                  const std::string& db = "TECH", std::string section = "")
        : db_(db),
          site_(
              SiteBuilder()
                  .quelvan_cfg({"Test bbs", " ", " ", "20", tail,
                                section.empty() ? db + " DB/" : section, capacity, "EOF"})
                  .dir("DB")) {}

    void index(int digit, const Lines& lines) {
        write("DB/" + db_ + std::to_string(digit) + ".IDX", crlf(lines));
    }
    void newest(const std::string& content) { write("LAST" + db_, content); }
    void door(const Lines& records, bool final_crlf = true) {
        write("DOOR1.BAT", door_text(records, final_crlf));
    }
    void write(const std::string& path, const std::string& bytes) {
        site_.write(path, bytes);
    }
    bool exists(const std::string& path) const { return site_.exists(path); }
    // A file's bytes; fails the test when it is missing.
    std::string read(const std::string& path) const {
        std::optional<std::string> bytes = site_.read(path);
        EXPECT_TRUE(bytes.has_value()) << path << " is missing";
        return bytes.value_or("");
    }

    // Runs "!db @U1 <DOOR1> *command" and returns the exit status.
    int run(const std::string& command) { return run_as(db_, command); }
    int run_as(const std::string& db, const std::string& command) {
        return site_.quelvan("!" + db + " @U1 <DOOR1> *" + command).status;
    }

    std::string reply() const { return read("U1.OUT"); }
    std::string nxt() const { return read("U1.NXT"); }
    std::string mor() const { return read("U1.MOR"); }
    std::string door_file() const { return read("DOOR1.BAT"); }

  private:
    std::string db_;
    InProcessSite site_;
};

// The usual database: index file 4 holds 400..457 (58 lines), index file 3
// holds 300..399; the newest file is 457.
inline void standard(Site& site) {
    site.index(4, span(400, 457));
    site.index(3, span(300, 399));
    site.newest("457\r\n");
}

// The files after a LIST of `size` from 457 in the standard database.
inline void expect_plain_list(const Site& site, int size) {
    EXPECT_EQ(site.reply(), listed(457, 457 - size + 1));
    EXPECT_EQ(site.nxt(), nxt_range(457, 457 - size + 1));
    EXPECT_EQ(site.mor(), mor_of(457, 58 - size, 0));
    EXPECT_EQ(site.door_file(), door_marked(idx(457)));
}

// Expected files after a run: nothing means "not checked"; kMissing means
// the file must not exist.
inline const std::string kMissing = "(no such file)";

struct After {
    std::optional<std::string> reply;
    std::optional<std::string> nxt;
    std::optional<std::string> mor;
    std::optional<std::string> door;
};

inline void expect_files(const Site& site, const After& after) {
    auto check = [&](const std::optional<std::string>& want, const char* path) {
        if (!want)
            return;
        if (*want == kMissing)
            EXPECT_FALSE(site.exists(path)) << path;
        else
            EXPECT_EQ(site.read(path), *want) << path;
    };
    check(after.reply, "U1.OUT");
    check(after.nxt, "U1.NXT");
    check(after.mor, "U1.MOR");
    check(after.door, "DOOR1.BAT");
}

// One row of a table: the files before, the commands run one after the
// other (each must end normally), and the files after the last one.
struct Row {
    const char* name;
    std::function<void(Site&)> before;
    std::vector<std::string> commands;
    After after;
};

inline void run_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Site site;
        row.before(site);
        for (const std::string& command : row.commands)
            ASSERT_EQ(site.run(command), 0) << command;
        expect_files(site, row.after);
    }
}

}  // namespace quelvan::test::rows
