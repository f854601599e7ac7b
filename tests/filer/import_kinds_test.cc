// import files regular files only: a symbolic link (to a private file
// elsewhere, say), a FIFO, a socket or a device in the folder is skipped
// with a line naming it, and the run never waits on one.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "filer/filer_site.h"
#include "support/needs.h"

namespace quelvan::test {
namespace {

bool make_socket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

TEST(ImportKinds, OnlyRegularFilesAreFiled) {
    struct Case {
        const char* kind;
        std::function<bool(const std::string& path, const FilerSite& site)> make;
        const char* said;
    };
    const Case cases[] = {
        {"link to a private file",
         [](const std::string& path, const FilerSite& site) {
             site.dir.write("private", "root:secret-hash:19000\n");
             return ::symlink(site.dir.file("private").c_str(), path.c_str()) == 0;
         },
         "it is a symbolic link"},
        {"link to nowhere",
         [](const std::string& path, const FilerSite&) {
             return ::symlink("/nonexistent/file", path.c_str()) == 0;
         },
         "it is a symbolic link"},
        {"FIFO",
         [](const std::string& path, const FilerSite&) {
             return ::mkfifo(path.c_str(), 0644) == 0;
         },
         "it is a FIFO"},
        {"socket",
         [](const std::string& path, const FilerSite&) { return make_socket(path); },
         "it is a socket"},
        {"device",
         [](const std::string& path, const FilerSite&) {
             return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
         },
         "it is a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        FilerSite site;
        site.dir.write("in/a-text", "A real text\n");
        // Making a device needs privileges a developer's run may not have;
        // CI runs as root and makes every kind.
        if (!available_or_reported(c.make(site.dir.file("in/b-odd"), site),
                                   std::string("the right to make a ") + c.kind))
            continue;
        RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "000 a-text\n");
        EXPECT_EQ(run.err, std::string("dbfile: in/b-odd: skipped, ") + c.said +
                               "; only regular files are filed" + "\n");
        EXPECT_EQ(site.dir.read("tech/TECH0.IDX"),
                  crlf({filed_line(".000", "N0CALL", "A real text")}));
        EXPECT_FALSE(site.dir.exists("tech/TECH.001"));
    }
}

// A folder that holds nothing but such entries files nothing and says
// which it left out.
TEST(ImportKinds, AFolderOfLinksOnlyIsRefusedWithEachNamed) {
    FilerSite site;
    site.dir.write("private", "secret\n");
    site.dir.mkdir("in");
    ASSERT_EQ(
        ::symlink(site.dir.file("private").c_str(), site.dir.file("in/one").c_str()), 0);
    ASSERT_EQ(
        ::symlink(site.dir.file("private").c_str(), site.dir.file("in/two").c_str()), 0);
    auto before = site.files();
    RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err,
        "dbfile: in/one: skipped, it is a symbolic link; only regular files are filed\n"
        "dbfile: in/two: skipped, it is a symbolic link; only regular files are filed\n"
        "dbfile: in holds no files to import\n"
        "dbfile: nothing was changed\n");
    EXPECT_EQ(site.files(), before);
}

}  // namespace
}  // namespace quelvan::test
