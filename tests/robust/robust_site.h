// A whole site for the robustness tests, inside an outer directory that
// stands for the rest of the machine: QUELVAN.CFG and VORLEN.CFG, the
// database TECH in db/ (two index files, sixty data files, LASTTECH), the
// door directory doors/ and the help texts. The outer directory holds a
// file that no request may read or change, so a test can show that
// nothing outside the site was touched.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/site_builder.h"
#include "support/site_runs.h"

namespace quelvan::test {

inline constexpr std::string_view kOutsideSecret = "OUTSIDE-THE-SITE-7f3a";

inline const std::string kQuelvanCfg =
    crlf({"Robust BBS", "text/", "doors/", "20", "Enjoy", "TECH db/", "1000", "EOF"});
inline const std::string kVorlenCfg =
    crlf({"Robust BBS", "doors/", "TECH  Technical notes", "QUELVAN", "WX  Weather",
          "QUELVAN", "EOF"});

// Index line of file `number`: tag, call sign at column 8 ending in a comma,
// subject at column 23.
inline std::string robust_index_line(int number) {
    char line[80];
    std::snprintf(line, sizeof line, ".%03d   N%dCALL,%*sText %d about %s", number % 1000,
                  number % 10, 10, "", number % 1000,
                  number % 2 == 0 ? "antenna" : "tuner");
    return line;
}

inline std::string robust_data_text(int number) {
    return crlf({"Text number " + std::to_string(number),
                 number % 2 == 0 ? "An antenna for the band." : "A tuner for the band.",
                 "End of text " + std::to_string(number)});
}

// The file numbers of the database: 000 to 039 and 100 to 119.
inline std::vector<int> robust_file_numbers() {
    std::vector<int> numbers;
    for (int n = 0; n < 40; ++n)
        numbers.push_back(n);
    for (int n = 100; n < 120; ++n)
        numbers.push_back(n);
    return numbers;
}

class RobustSite {
  public:
    RobustSite() {
        SiteBuilder()
            .file("SECRET.TXT", std::string(kOutsideSecret) + "\r\n")
            .lay_out(outer);
        SiteBuilder site;
        site.file("QUELVAN.CFG", kQuelvanCfg)
            .file("VORLEN.CFG", kVorlenCfg)
            .file("text/KESOTECH.REP", crlf({"How to use TECH"}))
            .file("VORLEN.REP", crlf({"How to use the doors"}))
            .dir("doors");
        std::vector<std::string> low, high;
        for (int n : robust_file_numbers()) {
            (n < 100 ? low : high).push_back(robust_index_line(n));
            char name[32];
            std::snprintf(name, sizeof name, "db/TECH.%03d", n);
            site.file(name, robust_data_text(n));
        }
        site.index("db/TECH", 0, low).index("db/TECH", 1, high).newest("TECH", "119");
        site.lay_out(outer, "site");
    }

    std::string dir() const { return outer.file("site"); }
    std::string path(std::string_view name) const {
        return outer.file("site/" + std::string(name));
    }
    void write(std::string_view name, std::string_view content) const {
        outer.write("site/" + std::string(name), content);
    }
    std::string read(std::string_view name) const { return slurp(path(name)); }
    // Leaves TECH with its first index file only.
    void remove_index_high() const { outer.remove("site/db/TECH1.IDX"); }
    bool exists(std::string_view name) const {
        return outer.exists("site/" + std::string(name));
    }

    RunResult vorlen(std::string_view request) const {
        return run_request("vorlen", request, dir());
    }
    RunResult quelvan(std::string_view request) const {
        return run_request("quelvan", request, dir());
    }

    // Every file under `sub` ("" for the outer directory without the
    // site), with its bytes.
    std::map<std::string, std::string> snapshot(const std::string& sub = "") const {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> files;
        fs::path root = sub.empty() ? fs::path(outer.path()) : fs::path(outer.file(sub));
        fs::path site = outer.file("site");
        for (auto it = fs::recursive_directory_iterator(root);
             it != fs::recursive_directory_iterator(); ++it) {
            if (sub.empty() && it->path() == site) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file())
                files[fs::relative(it->path(), root).string()] =
                    slurp(it->path().string());
            else if (it->is_directory())
                files[fs::relative(it->path(), root).string() + "/"] = "";
        }
        return files;
    }

    TempDir outer;
};

}  // namespace quelvan::test
