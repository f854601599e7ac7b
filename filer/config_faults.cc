/*
 * Tests the name fields and launch lines of settings already read, and words each fault with its
 * line and remedy. is_sound_entry joins both tests for one door entry, while config_line_faults
 * goes through all sections and entries.
 */
#include "filer/config_faults.h"

#include "common/text.h"
#include "formats/config_lines.h"

namespace quelvan::filer {

using namespace formats;

bool name_runs_on(const std::string& field) {
    // Blanks at the end are only filling and go first: "WX  " becomes "WX" and passes, while a
    // blank that is left has text after it.
    std::string trimmed(trim_right(field));
    return trimmed.find(' ') != std::string::npos;
}

bool is_sound_entry(const DoorEntry& entry) {
    return !name_runs_on(entry.name) && entry.has_launch;
}

std::vector<std::string> config_line_faults(const SiteSettings& site) {
    std::vector<std::string> faults;
    for (const auto& section : site.server.sections) {
        // The remedy cuts the key at its first blank and fills it again: "WX W" becomes "WX" and
        // then "WX  ".
        if (name_runs_on(section.key))
            faults.push_back(
                std::string(kQuelvanConfigFile) + " line " +
                std::to_string(section.line_no) + ": the key \"" + section.key +
                "\" runs into the directory; fill the name with blanks to four "
                "columns (\"" +
                pad_right(trim_right(left(section.key, section.key.find(' '))),
                          kNameField) +
                " dir/\")");
    }
    for (const auto& entry : site.door.entries) {
        std::string where =
            std::string(kVorlenConfigFile) + " line " + std::to_string(entry.line_no);
        // A name that runs on hides a missing launch line, so an entry gives at most one fault.
        if (name_runs_on(entry.name))
            faults.push_back(
                where + ": the name \"" + entry.name +
                "\" runs into the description; fill the name with blanks to four "
                "columns before the description");
        else if (!entry.has_launch)
            faults.push_back(where +
                             ": the file ends after the database line; add the launch "
                             "command (QUELVAN) on the next line");
    }
    return faults;
}

}  // namespace quelvan::filer
