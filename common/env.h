// The outside world of one run of a program: its files, its clock and its
// standard streams. main builds the real one; tests build fakes.
#pragma once

#include "common/clock.h"
#include "common/console.h"
#include "common/files.h"

namespace quelvan {

struct Env {
    FileSystem& files;
    Clock& clock;
    Console& console;
};

}  // namespace quelvan
