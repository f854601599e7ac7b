// The reply is opened once per run and kept open between its parts (each
// text of READ, the reply tail), where it used to be closed after each part
// and opened again. A write that fails must still fail at the same moment:
// what each part holds is written out where the close used to write it, so
// the reply keeps the same bytes, READ counts the same failures and
// ERROR.LOG names the same last file. Shown on the real file layer over a
// disk on which the reply cannot grow past a given size (a disk that fills
// up while the reply is written), for every place the filling can meet.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "common/dos_files.h"
#include "common/posix_disk.h"
#include "robust_site.h"

namespace quelvan::test {
namespace {

// PosixDisk, except that the file `full_path` takes at most `room` bytes
// more in all: a write past them writes what fits and fails with ENOSPC.
class FillingDisk : public Disk {
  public:
    FillingDisk(std::string full_path, std::size_t room)
        : full_path_(std::move(full_path)), room_(room) {}

    int stat(const std::string& path, FileInfo& info, Links links) override {
        return real_.stat(path, info, links);
    }
    int list(const std::string& dir,
             const std::function<void(const std::string&, FileKind)>& visit) override {
        return real_.list(dir, visit);
    }
    int open(const std::string& path, OpenFor how, std::unique_ptr<DiskFile>& file,
             Links links, unsigned mode) override {
        int error = real_.open(path, how, file, links, mode);
        if (error == 0 && path == full_path_ && how != OpenFor::Read)
            file = std::make_unique<Filling>(std::move(file), room_);
        return error;
    }
    int make_temporary(std::string& path_template, const std::string& like,
                       std::unique_ptr<DiskFile>& file) override {
        return real_.make_temporary(path_template, like, file);
    }
    int rename(const std::string& from, const std::string& to) override {
        return real_.rename(from, to);
    }
    int exchange(const std::string& a, const std::string& b) override {
        return real_.exchange(a, b);
    }
    int unlink(const std::string& path) override { return real_.unlink(path); }
    int mkdir(const std::string& path, unsigned mode) override {
        return real_.mkdir(path, mode);
    }
    int rmdir(const std::string& path) override { return real_.rmdir(path); }
    TakenLock lock(const std::string& path, const LockWait& wait, Links links,
                   unsigned mode) override {
        return real_.lock(path, wait, links, mode);
    }
    int access(const std::string& path, Access what) override {
        return real_.access(path, what);
    }
    int chdir(const std::string& path) override { return real_.chdir(path); }

  private:
    class Filling : public DiskFile {
      public:
        Filling(std::unique_ptr<DiskFile> inner, std::size_t& room)
            : inner_(std::move(inner)), room_(room) {}
        int read(char* buffer, std::size_t size, std::size_t& got) override {
            return inner_->read(buffer, size, got);
        }
        int write(std::string_view bytes) override {
            const std::size_t fits = std::min(bytes.size(), room_);
            room_ -= fits;
            if (int error = inner_->write(bytes.substr(0, fits)))
                return error;
            return fits < bytes.size() ? ENOSPC : 0;
        }
        int sync() override { return inner_->sync(); }
        int close() override { return inner_->close(); }

      private:
        std::unique_ptr<DiskFile> inner_;
        std::size_t& room_;
    };

    PosixDisk real_;
    std::string full_path_;
    std::size_t room_;
};

// What READ writes for a text of the site.
std::string text_part(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "TECH.%03d", number);
    return robust_data_text(number) + "\r\n============== End of file " + name +
           " ==============\r\n\r\n";
}

const std::string kTail = "TECH Enjoy\r\n";

std::string log_record(const std::string& last_file) {
    return error_record("Quelvan", 61, "Disk full", last_file);
}

struct Case {
    const char* name;
    const char* request;
    std::size_t room;  // what the reply can still take
    int status;
    std::string reply;
    std::string log;  // ERROR.LOG, "" for none
};

std::string parts(int from, int to) {
    std::string bytes;
    for (int n = from; n <= to; ++n)
        bytes += text_part(n);
    return bytes;
}

TEST(ReplyFailureTiming, AFullDiskFailsTheSamePartOfTheReply) {
    const std::string all = parts(1, 5);
    const std::string first_two = parts(1, 2);
    const Case cases[] = {
        {"room for everything", "!TECH @U <U> *READ 1 2 3 4 5", all.size() + kTail.size(),
         0, all + kTail, ""},
        // Each text that fails counts once; the tail then fails as well,
        // and the run ends with ERROR.LOG naming the reply, the file
        // written last.
        {"full in the third text", "!TECH @U <U> *READ 1 2 3 4 5", first_two.size() + 10,
         1, first_two + text_part(3).substr(0, 10), log_record("U.OUT")},
        {"full at the end of a text", "!TECH @U <U> *READ 1 2 3 4 5", first_two.size(), 1,
         first_two, log_record("U.OUT")},
        {"full before the tail", "!TECH @U <U> *READ 1 2 3 4 5", all.size(), 1, all,
         log_record("U.OUT")},
        {"full in the tail", "!TECH @U <U> *READ 1 2 3 4 5", all.size() + 4, 1,
         all + kTail.substr(0, 4), log_record("U.OUT")},
        {"full from the start", "!TECH @U <U> *READ 1 2 3 4 5", 0, 1, "",
         log_record("U.OUT")},
        // Six failures end READ ALL with the status reply, which the full
        // disk refuses too.
        {"six failures of ALL", "!TECH @U <U> *READ ALL", 0, 1, "", log_record("U.OUT")},
        // The status reply starts the reply anew: the text that fitted goes.
        {"one text of ALL fits", "!TECH @U <U> *READ ALL", text_part(1).size(), 1, "",
         log_record("U.OUT")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobustSite site;
        site.write("U.NXT", crlf({"U", "TECH", ".001", ".002", ".003", ".004", ".005",
                                  ".006", ".007"}));
        ASSERT_EQ(site.vorlen("@U <U> *GOTO TECH").status, 0);
        FillingDisk disk("U.OUT", c.room);
        DosFileSystem files(disk);
        InProcessRun run;
        {
            ScopedCurrentDir here(site.dir());
            run = run_in_process(Program::quelvan, c.request, files);
        }
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(site.read("U.OUT"), c.reply);
        EXPECT_EQ(site.exists("ERROR.LOG") ? site.read("ERROR.LOG") : "", c.log);
    }
}

}  // namespace
}  // namespace quelvan::test
