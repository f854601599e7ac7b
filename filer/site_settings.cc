/*
 * Gathers both files' settings in one value; the server lines are moved in first, and their
 * settings are then read from there, not from the emptied argument.
 */
#include "filer/site_settings.h"

namespace quelvan::filer {

SiteSettings site_settings(std::vector<std::string> server_lines,
                           const std::vector<std::string>& door_lines) {
    SiteSettings site;
    site.server_lines = std::move(server_lines);
    site.server = formats::read_server_settings(site.server_lines);
    site.door = formats::read_door_settings(door_lines);
    return site;
}

}  // namespace quelvan::filer
