// The texts of the door manager's replies and door files that the door
// tests compare with: the banner, the sections of a door file, the INFO
// reply's parts, and a VORLEN.CFG with the databases TECH and WX.
#pragma once

#include <string>
#include <vector>

#include "support/site_builder.h"

namespace quelvan::test::door_texts {

inline const std::string kBanner =
    "Vorlen V2.13G, Real time server, the door manager for packet-radio BBS text "
    "databases";
inline const std::string kNoDoor = kNoDoorSection;
inline const std::string kArgs(kBatchArgs);

using Lines = std::vector<std::string>;

inline Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// Two databases: TECH (position 1) and WX (position 2).
inline std::string standard_cfg() {
    return crlf({"My Bbs", "   ", "TECH Technical articles", "QUELVAN",
                 "wx  Weather reports", "quelvan", "EOF"});
}

inline const Lines kTechSection = server_section_lines("TECH");
inline const Lines kWxSection = server_section_lines("WX");

// The part of an INFO reply from the title to the end of the database list.
inline Lines info_head(const Lines& title, const Lines& databases) {
    Lines out = title;
    out = out + Lines{"", "Databases available through Vorlen are:", "",
                      "Name                             Description"};
    out = out + databases;
    out.push_back("");
    return out;
}

inline Lines standard_head() {
    return info_head({"Vorlen configuration for the MY BBS BBS:"},
                     {"TECH Technical articles", "WX  Weather reports"});
}

inline const Lines kInvalidTitle = {
    "You have not selected a valid database !",
    "Help is available by entering DOOR HELP at this time",
    "or enter GOTO one of the following database names"};

inline Lines personal(const std::string& door, const std::string& open_line,
                      bool has_file, const Lines& records) {
    Lines out = {"Personal configuration for " + door + ":", ""};
    if (open_line.empty()) {
        out.push_back("No database is presently open");
    } else {
        out.push_back(open_line);
        out.push_back("");
    }
    if (has_file) {
        out = out + Lines{"The following configurations are valid", "",
                          "Name-Used- -Last file-    -Current search string-"};
    } else {
        out.push_back("No configurations have been entered");
    }
    out = out + records;
    out.push_back("");
    out.push_back(kBanner);
    return out;
}

}  // namespace quelvan::test::door_texts
