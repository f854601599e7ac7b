// LIST, LAST, MINE and MORE: the newest entries, newest first, with paging.
#pragma once

#include "common/reply.h"
#include "server/site.h"

namespace quelvan::server {

enum class ListingKind { List, Mine, More };

// Returns NM when the listing failed, Unchanged otherwise.
Status listing_command(const Site& site, Env& env, ReplyWriter& reply, ListingKind kind);

}  // namespace quelvan::server
