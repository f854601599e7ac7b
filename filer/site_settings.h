// The settings of a site's two configuration files, as create and doctor
// read them: QUELVAN.CFG line by line (its sections are looked up in it
// again), its settings, and those of VORLEN.CFG.
#pragma once

#include <string>
#include <vector>

#include "formats/quelvan_config.h"
#include "formats/vorlen_config.h"

namespace quelvan::filer {

struct SiteSettings {
    std::vector<std::string> server_lines;
    formats::ServerSettings server;
    formats::DoorSettings door;
};

// The settings of the two files' lines.
SiteSettings site_settings(std::vector<std::string> server_lines,
                           const std::vector<std::string>& door_lines);

}  // namespace quelvan::filer
