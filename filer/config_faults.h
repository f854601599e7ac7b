// The faults of the configuration files' own lines that make a program
// read them otherwise than the sysop meant: a name that runs into what
// follows it, a database line without its launch line. dbfile doctor names
// them; dbfile create refuses to add a database to a file that has one,
// since the new lines would be read as part of the faulty entry.
#pragma once

#include <string>
#include <vector>

#include "filer/site_settings.h"

namespace quelvan::filer {

// True when the name field runs into what follows it: a blank inside the
// four characters with something after it ("WX W").
bool name_runs_on(const std::string& field);

// True when the entry can be read as a database of its own: its name fits
// and its launch line follows it.
bool is_sound_entry(const formats::DoorEntry& entry);

// Each fault, one line naming the file and line and how to mend it, in the
// order of the files' lines: QUELVAN.CFG's sections, then VORLEN.CFG's
// entries.
std::vector<std::string> config_line_faults(const SiteSettings& site);

}  // namespace quelvan::filer
