#include "server/listing.h"

namespace quelvan::server {

// Not built yet: the dispatcher answers as for a command it does not know.
Status listing_command(const Site&, Env&, ReplyWriter&, ListingKind) {
    return Status::NG;
}

}  // namespace quelvan::server
