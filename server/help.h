// HELP, "?" and "H" copy the database's help file; INFO and "I" write a
// fixed text about the service.
#pragma once

#include "common/reply.h"
#include "server/site.h"

namespace quelvan::server {

// The program's one-line name, version and credit.
extern const char* const kBanner;

// Appends the help file (text directory + "KESO" + database + ".REP") and
// an empty line, or the not-provided text when there is none.
void help_routine(const Site& site, Env& env, ReplyWriter& reply);

// Writes the information text into a reply file created anew.
void information_text(const Site& site, ReplyWriter& reply);

}  // namespace quelvan::server
