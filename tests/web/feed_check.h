// A feed read by a real feed parser: Debian's python3-feedparser, run on
// the feed's bytes, and what it made of them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/needs.h"
#include "support/site_dir.h"

namespace quelvan::web {

// Hands a feed to an outside Python parser and turns the text it prints back into a struct.
// parse_feed() writes the XML to a temporary folder, runs kScript on it and sorts the printed
// lines by their first word, with fields() undoing the script's escapes. The script, fields() and
// the field counts in parse_feed() are one protocol and have to change together. Callers ask
// feed_parser_available() first, since without the parser parse_feed() can only return an error.
struct ParsedFeed {
    bool ran = false;   // the parser could be run at all
    std::string error;  // why not, or what the parser said
    bool bozo = true;   // feedparser's flag of a feed that is not well formed
    std::string bozo_exception;
    std::string version;  // "atom10"
    std::string title;
    struct Entry {
        std::string title, link, author, id, updated, summary;
    };
    std::vector<Entry> entries;
};

namespace feed_detail {

const char* const kPython = "/usr/bin/python3";

// Prints one field a line, tab-separated, each with its newlines escaped.
const char* const kScript = R"(
import sys, feedparser
d = feedparser.parse(open(sys.argv[1], 'rb').read())
def one(value):
    return str(value).replace('\\', '\\\\').replace('\n', '\\n').replace('\t', ' ')
print('bozo', int(bool(d.bozo)), one(d.get('bozo_exception', '')), sep='\t')
print('version', one(d.version), sep='\t')
print('title', one(d.feed.get('title', '')), sep='\t')
for e in d.entries:
    print('entry', *(one(e.get(k, '')) for k in
                     ('title', 'link', 'author', 'id', 'updated', 'summary')), sep='\t')
)";

// Splitting at tabs before unescaping works because the script has turned tabs inside values into
// spaces. Backslash and n give a newline, and another escaped character stands for itself.
// getline() yields nothing after a final tab, so an empty last field is left out.
inline std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) {
        std::string plain;
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '\\' && i + 1 < field.size()) {
                plain += field[i + 1] == 'n' ? '\n' : field[i + 1];
                ++i;
            } else {
                plain += field[i];
            }
        }
        out.push_back(plain);
    }
    return out;
}

}  // namespace feed_detail

inline bool feed_parser_available() {
    test::TempDir dir;
    return test::runnable(feed_detail::kPython) &&
           test::run_program(feed_detail::kPython, {"-c", "import feedparser"},
                             dir.path())
                   .status == 0;
}

inline ParsedFeed parse_feed(const std::string& xml) {
    ParsedFeed feed;
    test::TempDir dir;
    dir.write("feed.xml", xml);
    // env sets the variable for the child, so its output is UTF-8 whatever the locale. The path
    // after the script arrives there as sys.argv[1].
    test::RunResult run =
        test::run_program("/usr/bin/env",
                          {"PYTHONIOENCODING=utf-8", feed_detail::kPython, "-c",
                           feed_detail::kScript, dir.file("feed.xml")},
                          dir.path());
    if (run.status != 0) {
        feed.error = "feedparser did not run: " + run.err;
        return feed;
    }
    feed.ran = true;
    std::stringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f = feed_detail::fields(line);
        if (f.empty())
            continue;
        // Without an exception the line ends in a tab, which fields() returns as two fields and
        // not three.
        if (f[0] == "bozo" && f.size() >= 2) {
            feed.bozo = f[1] != "0";
            feed.bozo_exception = f.size() > 2 ? f[2] : "";
        } else if (f[0] == "version" && f.size() == 2) {
            feed.version = f[1];
        } else if (f[0] == "title" && f.size() == 2) {
            feed.title = f[1];
        } else if (f[0] == "entry" && f.size() == 7) {
            feed.entries.push_back({f[1], f[2], f[3], f[4], f[5], f[6]});
        }
    }
    return feed;
}

}  // namespace quelvan::web
