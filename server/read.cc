#include "server/read.h"

namespace quelvan::server {

// Not built yet: the dispatcher answers as for a command it does not know.
Status read_command(const Site&, Env&, ReplyWriter&, ReadKind) {
    return Status::NG;
}

}  // namespace quelvan::server
