// quelvan: the database query server. One request per run, taken from the
// command tail; the answer is left in the reply file.
#include "common/exit_status.h"
#include "common/program_main.h"
#include "server/server.h"

int main(int argc, char** argv) {
    return quelvan::program_main(argc, argv, quelvan::server::quelvan_main,
                                 "*** Quelvan *** ",
                                 quelvan::exit_status::execution_error);
}
