// What dbfile doctor tells, line by line on standard output: each fault
// with how to mend it, each thing --fix removed, each thing --dry-run
// would remove, and what was left because a program is using it.
#pragma once

#include <cstddef>
#include <string>

#include "common/console.h"
#include "common/env.h"

namespace quelvan::filer {

struct Report {
    Env& env;
    std::size_t faults = 0;

    void fault(const std::string& text) {
        env.console.out("fault: " + text + "\n");
        ++faults;
    }
    void fixed(const std::string& text) { env.console.out("fixed: " + text + "\n"); }
    void would(const std::string& text) {
        env.console.out("would remove: " + text + "\n");
    }
    void skipped(const std::string& text) { env.console.out("skipped: " + text + "\n"); }
};

// What doctor does with what it may remove: name it as a fault, remove
// it (--fix), or list what --fix would remove (--dry-run).
enum class CleanupMode { Report, Fix, DryRun };

}  // namespace quelvan::filer
