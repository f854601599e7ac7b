// vorlen: the door manager. Runs one DOOR command and ends.
#include "common/exit_status.h"
#include "common/program_main.h"
#include "door/door_manager.h"

int main(int argc, char** argv) {
    return quelvan::program_main(argc, argv, quelvan::door::vorlen_main,
                                 "*** Vorlen *** ",
                                 quelvan::exit_status::execution_error);
}
