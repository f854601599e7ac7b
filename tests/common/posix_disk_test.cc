// The real disk's reads of a regular file end at the size the file had
// when it was opened, without the read that would find nothing: the
// programs' files are replaced whole, never grown in place. A file found
// shorter is read to its real end, and a file whose size tells nothing
// (the kernel's own, of size 0) is read until a read finds nothing.
#include "common/posix_disk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/site_dir.h"

namespace quelvan {
namespace {

std::string read_all(DiskFile& file) {
    std::string bytes;
    char buffer[7];
    for (std::size_t got = 1; got != 0;) {
        EXPECT_EQ(file.read(buffer, sizeof buffer, got), 0);
        bytes.append(buffer, got);
    }
    return bytes;
}

TEST(PosixDiskRead, EndsAtTheSizeTheOpenSaw) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        // What happens to the file once it is open: "" nothing, else the
        // bytes it is cut to or grown to.
        std::string after_open;
        std::string read;
    } cases[] = {
        {"as it is", "fourteen bytes", "", "fourteen bytes"},
        {"empty", "", "", ""},
        {"cut short", "fourteen bytes", "four", "four"},
        {"grown", "fourteen bytes", "fourteen bytes and more", "fourteen bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("F.TXT");
        dir.write("F.TXT", c.bytes);
        std::unique_ptr<DiskFile> file;
        ASSERT_EQ(posix_disk().open(path, OpenFor::Read, file), 0);
        if (!c.after_open.empty()) {
            if (c.after_open.size() < c.bytes.size())
                ASSERT_EQ(::truncate(path.c_str(), c.after_open.size()), 0);
            else
                std::ofstream(path, std::ios::app) << c.after_open.substr(c.bytes.size());
        }
        EXPECT_EQ(read_all(*file), c.read);
    }
}

TEST(PosixDiskRead, AFileOfSizeZeroIsReadToItsEnd) {
    std::unique_ptr<DiskFile> file;
    ASSERT_EQ(posix_disk().open("/proc/self/status", OpenFor::Read, file), 0);
    EXPECT_NE(read_all(*file).find("Name:"), std::string::npos);
}

TEST(PosixDiskRead, AClosedFileFailsEvenAtItsSize) {
    test::TempDir dir;
    dir.write("F.TXT", "fourteen bytes");
    std::unique_ptr<DiskFile> file;
    ASSERT_EQ(posix_disk().open(dir.file("F.TXT"), OpenFor::Read, file), 0);
    EXPECT_EQ(read_all(*file), "fourteen bytes");
    ASSERT_EQ(file->close(), 0);
    char byte;
    std::size_t got = 0;
    EXPECT_NE(file->read(&byte, 1, got), 0);
}

}  // namespace
}  // namespace quelvan
