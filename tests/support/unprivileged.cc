#include "support/unprivileged.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quelvan::test {

Identity unprivileged() {
    Identity as;
    if (::geteuid() != 0)
        return as;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        ADD_FAILURE() << "running as root, the test needs the user \"nobody\" to run "
                         "the programs without privileges, and there is none";
        return as;
    }
    as.drop = true;
    as.uid = nobody->pw_uid;
    as.gid = nobody->pw_gid;
    return as;
}

void hand_over(const std::string& path) {
    const Identity as = unprivileged();
    if (!as.drop)
        return;
    namespace fs = std::filesystem;
    auto give = [&](const fs::path& entry) {
        if (::lchown(entry.c_str(), as.uid, as.gid) != 0)
            ADD_FAILURE() << "cannot give " << entry
                          << " to the unprivileged user: " << std::strerror(errno);
    };
    give(path);
    for (const auto& entry : fs::recursive_directory_iterator(path))
        give(entry.path());
}

RunResult run_unprivileged(const std::string& program,
                           const std::vector<std::string>& args, const std::string& cwd,
                           std::string_view input) {
    RunResult run = run_program_as(unprivileged(), program, args, cwd, input);
    EXPECT_NE(run.status, 125) << "the program could not become the unprivileged user";
    return run;
}

}  // namespace quelvan::test
