#include "support/unprivileged.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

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

namespace {

// A copy of `program` that the unprivileged user can run: the build tree
// may lie below a folder closed to other users (a checkout in root's home,
// say), so the programs are copied once per test process into a
// directory of their own under the temporary directory, open to all.
std::string reachable_copy(const std::string& program) {
    namespace fs = std::filesystem;
    static TempDir copies;
    static std::mutex guard;
    std::lock_guard<std::mutex> lock(guard);
    const std::string copy = copies.file(fs::path(program).filename().string());
    if (!fs::exists(copy)) {
        std::error_code failed;
        ::chmod(copies.path().c_str(), 0755);
        fs::copy_file(program, copy, failed);
        if (failed)
            ADD_FAILURE() << "cannot copy " << program << ": " << failed.message();
        ::chmod(copy.c_str(), 0755);
    }
    return copy;
}

}  // namespace

RunResult run_unprivileged(const std::string& program,
                           const std::vector<std::string>& args, const std::string& cwd,
                           std::string_view input) {
    const Identity as = unprivileged();
    RunResult run =
        run_program_as(as, as.drop ? reachable_copy(program) : program, args, cwd, input);
    EXPECT_NE(run.status, 125) << "the program could not become the unprivileged user";
    return run;
}

}  // namespace quelvan::test
