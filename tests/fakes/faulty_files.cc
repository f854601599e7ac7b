#include "fakes/faulty_files.h"

#include "common/execution_error.h"

namespace quelvan::fakes {

namespace {

class FaultyOutput : public OutputFile {
  public:
    FaultyOutput(std::unique_ptr<OutputFile> inner, FaultyFileSystem& owner, bool lost)
        : inner_(std::move(inner)), owner_(owner), lost_(lost) {}

    void write(std::string_view bytes) override {
        if (failed_ != 0)
            throw ExecutionError(failed_);
        guarded([&] {
            if (!lost_)
                inner_->write(bytes);
        });
    }
    void close() override {
        guarded([&] { inner_->close(); });
    }
    void abandon() override { inner_->abandon(); }

  private:
    template <typename Step>
    void guarded(Step step) {
        try {
            owner_.step();
        } catch (const ExecutionError& failure) {
            // As a real failure does: the file is given up, and later
            // writes report the same error.
            inner_->abandon();
            failed_ = failure.number();
            throw;
        }
        step();
    }

    std::unique_ptr<OutputFile> inner_;
    FaultyFileSystem& owner_;
    bool lost_;  // the contents never reach the disk; the rename does
    int failed_ = 0;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& inner, long fail_at, int errno_value,
                                   bool sticky)
    : FileSystemWrapper(inner),
      fail_at_(fail_at),
      errno_value_(errno_value),
      sticky_(sticky) {}

void FaultyFileSystem::step() {
    ++count_;
    if (count_ == fail_at_ || (sticky_ && fired_)) {
        fired_ = true;
        throw ExecutionError(error_number_for_errno(errno_value_));
    }
}

bool FaultyFileSystem::exists(std::string_view prefix, std::string_view bare) {
    ++count_;
    return FileSystemWrapper::exists(prefix, bare);
}

std::vector<std::string> FaultyFileSystem::find(std::string_view prefix,
                                                std::string_view pattern) {
    ++count_;
    return FileSystemWrapper::find(prefix, pattern);
}

std::string FaultyFileSystem::read_bytes(const std::string& path) {
    last_opened_ = path;
    step();
    return FileSystemWrapper::read_bytes(path);
}

std::unique_ptr<InputFile> FaultyFileSystem::open_input(const std::string& path) {
    last_opened_ = path;
    step();
    return FileSystemWrapper::open_input(path);
}

std::vector<std::string> FaultyFileSystem::read_lines(const std::string& path) {
    last_opened_ = path;
    step();
    return FileSystemWrapper::read_lines(path);
}

std::string FaultyFileSystem::read_or_create(const std::string& path) {
    last_opened_ = path;
    step();
    return FileSystemWrapper::read_or_create(path);
}

std::unique_ptr<OutputFile> FaultyFileSystem::open_output(const std::string& path,
                                                          WriteMode mode) {
    last_opened_ = path;
    step();
    return std::make_unique<FaultyOutput>(
        FileSystemWrapper::open_output(path, mode), *this,
        lose_unsynced_ && mode == WriteMode::ReplaceNoSync);
}

void FaultyFileSystem::remove(const std::string& path) {
    step();
    FileSystemWrapper::remove(path);
}

}  // namespace quelvan::fakes
