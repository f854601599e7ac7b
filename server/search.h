// WHAT, W, FROM, FIND and TEXT: the index search and the text search.
#pragma once

#include "common/reply.h"
#include "server/site.h"

namespace quelvan::server {

enum class SearchKind { What, From, Find, Text };

// Writes the result list into the reply and replaces the read list.
// Returns OK, NT (no search string) or NM (text search without a usable
// read list).
Status search_command(const Site& site, Env& env, ReplyWriter& reply, SearchKind kind);

}  // namespace quelvan::server
