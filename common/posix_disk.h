// The real disk: the Disk interface (disk.h) on POSIX calls, one call of
// Disk standing for the system calls it names and no others.
#pragma once

#include "common/disk.h"

namespace quelvan {

class PosixDisk : public Disk {
  public:
    int stat(const std::string& path, FileInfo& info, Links links) override;
    int list(const std::string& dir,
             const std::function<void(const std::string& name, FileKind kind)>& visit)
        override;
    int open(const std::string& path, OpenFor how, std::unique_ptr<DiskFile>& file,
             Links links, unsigned mode) override;
    int make_temporary(std::string& path_template, const std::string& like,
                       std::unique_ptr<DiskFile>& file) override;
    int rename(const std::string& from, const std::string& to) override;
    int exchange(const std::string& a, const std::string& b) override;
    int unlink(const std::string& path) override;
    int mkdir(const std::string& path, unsigned mode) override;
    int rmdir(const std::string& path) override;
    TakenLock lock(const std::string& path, const LockWait& wait, Links links,
                   unsigned mode) override;
    int access(const std::string& path, Access what) override;
    int chdir(const std::string& path) override;
};

// The one real disk of the process, for code that has no Disk handed to it.
// PosixDisk holds no state, so one is enough.
Disk& posix_disk();

}  // namespace quelvan
