// WHAT, W and FROM: the index lines of the open database that match the
// search string, listed under a search heading; the files shown become the
// user's read list.
#pragma once

#include <string>

#include "common/reply.h"
#include "server/search.h"
#include "server/site.h"

namespace quelvan::server {

// Writes the result list and replaces the read list (when the database has
// at least one index file). An index line the search cannot read, and any
// execution error on the way, end the search with the bad-format line.
// Returns the line count: headings and shown lines written, 0 when nothing
// matched.
float index_search(const Site& site, Env& env, ReplyWriter& reply, SearchKind kind,
                   const std::string& search);

}  // namespace quelvan::server
