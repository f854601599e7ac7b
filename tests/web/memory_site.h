// The small site in memory that the in-process page tests run on: TECH
// (25 entries, a few of them odd), RING (wrapped past file 0) and HIDE (not
// offered by the door manager), and a request helper.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fakes/memory_files.h"
#include "formats/index_line.h"
#include "support/site_builder.h"
#include "web/cgi.h"

namespace quelvan::web {

// An entry of a database: its index line as the producer writes it, and
// its text.
inline void add_entry(test::DatabaseFiles& db, int n, const std::string& call,
                      const std::string& subject, const std::string& text) {
    db.add(n, formats::index_line(n, call, subject), text);
}

class WebPages : public ::testing::Test {
  protected:
    void SetUp() override {
        test::SiteBuilder site;
        site.quelvan_cfg({"Test BBS", "text/", "doors/", "20", "NONE", "TECH db/tech/",
                          "100", "RING db/ring/", "200", "HIDE db/hide/", "100", "EOF"});
        site.vorlen_cfg({"Test BBS", "doors/", "TECH  Technical <notes> & \"more\"",
                         "QUELVAN", "RING  Wrapped ring", "QUELVAN",
                         "GONE  Not served here", "OTHER", "EOF"});
        test::DatabaseFiles tech("db/tech/", "TECH");
        for (int n = 0; n <= 24; ++n)
            add_entry(tech, n, n % 2 ? "K0RFQ" : "W1AW", "Note " + std::to_string(n),
                      "Note " + std::to_string(n) + "\r\nbody of note " +
                          std::to_string(n) + "\r\n");
        add_entry(tech, 3, "W1AW", "<script>alert(1)</script> & \"x\" 'y'",
                  "A <b>bold</b> & plain text\r\n");
        add_entry(tech, 5, "DL1ABC", "Antenna Notes for 40 m",
                  "\x81"
                  "ber die Antenne: 12\xf8"
                  "C\r\nline two\rline three\nend\x1a"
                  "after");
        tech.line(7, ".007   X,");  // 14 characters or fewer: no entry
        add_entry(tech, 9, "n0low", "Lower-case sender", "text\r\n");
        add_entry(tech, 11, "G0FED", "Coax", "The word ZEPPELIN stands only here.\r\n");
        tech.write_into(site);
        site.newest("TECH", "24");

        test::DatabaseFiles ring("db/ring/", "RING");
        for (int n = 0; n <= 5; ++n)
            add_entry(ring, n, "N0DEM", "Ring " + std::to_string(n), "ring text\r\n");
        for (int n = 150; n <= 199; ++n)
            add_entry(ring, n, "N0DEM", "Ring " + std::to_string(n), "ring text\r\n");
        ring.data(250, "outside the ring\r\n");
        ring.write_into(site);
        site.newest("RING", "5");

        test::DatabaseFiles hide("db/hide/", "HIDE");
        add_entry(hide, 0, "N0DEM", "Hidden", "hidden text\r\n");
        hide.write_into(site);
        site.newest("HIDE", "0");

        site.put_into(files_);
    }

    Response get(const std::string& path, const std::string& query = "",
                 const CgiEnvironment& environment = {}) {
        return respond(CgiInput{"GET", query, path, "/cgi-bin/bbs"}, files_, settings_,
                       environment);
    }

    fakes::MemoryFiles files_;
    WebSettings settings_;
};

}  // namespace quelvan::web
