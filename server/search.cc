#include "server/search.h"

namespace quelvan::server {

// Not built yet: the dispatcher answers as for a command it does not know.
Status search_command(const Site&, Env&, ReplyWriter&, SearchKind) {
    return Status::NG;
}

}  // namespace quelvan::server
