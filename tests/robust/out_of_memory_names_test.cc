// Running out of memory while an index file is being read: the error
// handler's record names that index file as the last file opened, not the
// door file the run read and rewrote before it (a file rewritten whole is
// done with, and the name goes back to the file opened before it).
#include <gtest/gtest.h>

#include <new>

#include "common/posix_files.h"
#include "robust_site.h"
#include "support/site_runs.h"

namespace quelvan::test {
namespace {

// An input that runs out of memory at its first read.
class ExhaustedInput : public InputFile {
  public:
    explicit ExhaustedInput(std::unique_ptr<InputFile> opened)
        : opened_(std::move(opened)) {}
    std::size_t read(char*, std::size_t) override { throw std::bad_alloc(); }

  private:
    std::unique_ptr<InputFile> opened_;  // kept open, as a real read would
};

// The real file layer, except that reading TECH1.IDX runs out of memory.
// The open itself goes to the real layer, which records the name.
class IndexOutOfMemory : public FileSystemWrapper {
  public:
    using FileSystemWrapper::FileSystemWrapper;
    std::unique_ptr<InputFile> open_input(const std::string& path) override {
        auto in = FileSystemWrapper::open_input(path);
        if (path.size() >= 9 && path.compare(path.size() - 9, 9, "TECH1.IDX") == 0) {
            ++exhausted;
            return std::make_unique<ExhaustedInput>(std::move(in));
        }
        return in;
    }
    int exhausted = 0;
};

// The real file layer, except that once the door file has been rewritten,
// writing the reply runs out of memory: LIST marks the door file at the
// first line it examines and then runs out of memory on the index lines
// it holds.
class ReplyOutOfMemory : public FileSystemWrapper {
  public:
    using FileSystemWrapper::FileSystemWrapper;
    std::unique_ptr<OutputFile> open_output(const std::string& path,
                                            WriteMode mode) override {
        auto out = FileSystemWrapper::open_output(path, mode);
        if (ends_with(path, ".BAT"))
            return std::make_unique<Watched>(std::move(out), door_rewritten, false);
        if (ends_with(path, ".OUT"))
            return std::make_unique<Watched>(std::move(out), door_rewritten, true);
        return out;
    }
    bool door_rewritten = false;

  private:
    static bool ends_with(const std::string& path, std::string_view end) {
        return path.size() >= end.size() &&
               path.compare(path.size() - end.size(), end.size(), end) == 0;
    }
    // The door file tells when it is complete; the reply fails after that.
    class Watched : public OutputFile {
      public:
        Watched(std::unique_ptr<OutputFile> out, bool& rewritten, bool is_reply)
            : out_(std::move(out)), rewritten_(rewritten), is_reply_(is_reply) {}
        void write(std::string_view bytes) override {
            if (is_reply_ && rewritten_)
                throw std::bad_alloc();
            out_->write(bytes);
        }
        void close() override {
            out_->close();
            if (!is_reply_)
                rewritten_ = true;
        }
        void abandon() override { out_->abandon(); }

      private:
        std::unique_ptr<OutputFile> out_;
        bool& rewritten_;
        bool is_reply_;
    };
};

// The record of an out-of-memory error while the second index file was
// being read.
const std::string kIndexOutOfMemoryEntry =
    crlf({"*** Quelvan *** Execution error # 7", "Out of memory",
          "Last file opened DB/TECH1.IDX", std::string(66, '-')});

TEST(OutOfMemory, ARewrittenDoorFileIsNotTheLastFileOpened) {
    RobustSite site;
    ASSERT_EQ(site.vorlen("@N0CALL <N0CALL> *GOTO TECH").status, 0);
    {
        ScopedCurrentDir here(site.dir());
        auto real = make_posix_file_system();
        ReplyOutOfMemory files(*real);
        InProcessRun run =
            run_in_process(Program::quelvan, "!TECH @N0CALL <N0CALL> *LIST 2", files);
        EXPECT_TRUE(files.door_rewritten);
        EXPECT_EQ(run.status, 1);
    }
    EXPECT_EQ(site.read("ERROR.LOG"), kIndexOutOfMemoryEntry);
}

// WHAT saves its search string in the door file before it reads the index
// files; LIST reads the door file and then the newest index file.
class OutOfMemoryInAnIndexFile : public ::testing::TestWithParam<const char*> {};

TEST_P(OutOfMemoryInAnIndexFile, TheRecordNamesTheIndexFileBeingRead) {
    const char* command = GetParam();
    RobustSite site;
    ASSERT_EQ(site.vorlen("@N0CALL <N0CALL> *GOTO TECH").status, 0);
    {
        ScopedCurrentDir here(site.dir());
        auto real = make_posix_file_system();
        IndexOutOfMemory files(*real);
        InProcessRun run = run_in_process(
            Program::quelvan, std::string("!TECH @N0CALL <N0CALL> *") + command, files);
        EXPECT_EQ(files.exhausted, 1);
        EXPECT_EQ(run.status, 1);
    }
    EXPECT_EQ(site.read("ERROR.LOG"), kIndexOutOfMemoryEntry);
}

INSTANTIATE_TEST_SUITE_P(Commands, OutOfMemoryInAnIndexFile,
                         ::testing::Values("WHAT ZZZZ", "LIST 2", "FROM N1CALL"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find(' '));
                         });

}  // namespace
}  // namespace quelvan::test
