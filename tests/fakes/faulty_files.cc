/*
 * Wraps a file system so that tests can make chosen calls fail. Calls that open a file go through
 * opening(), which counts the operation in step(), applies the error set for the path, and only
 * then lets the inner file system act. Outputs are handed out in a wrapper that reports to the
 * same counter, so their writes, flushes and closes share one numbering with opens and removes.
 * Inputs are wrapped only when their path has a read fault, and their reads are not counted.
 * Outputs keep a reference to the file system, which must outlive them.
 */
#include "fakes/faulty_files.h"

#include <algorithm>
#include <new>

namespace quelvan::fakes {

namespace {

class FaultyOutput : public OutputFile {
  public:
    FaultyOutput(std::unique_ptr<OutputFile> inner, FaultyFileSystem& owner,
                 std::string path, bool lost)
        : inner_(std::move(inner)), owner_(owner), path_(std::move(path)), lost_(lost) {}

    void write(std::string_view bytes) override {
        if (failed_ != 0)
            throw ExecutionError(failed_);
        // Tested before the counted step, so running out of memory uses up no operation number and
        // leaves failed_ at 0.
        if (owner_.writing_exhausted(path_))
            throw std::bad_alloc();
        // Cleared before the attempt, so a write that fails also makes the next close a counted
        // operation.
        flushed_ = false;
        // A lost write still counts and can still fail; only its bytes are dropped.
        guarded([&] {
            if (!lost_)
                inner_->write(bytes);
        });
    }
    void flush() override {
        guarded([&] { inner_->flush(); });
        flushed_ = true;
    }
    void close() override {
        // Closing what a flush has written out writes nothing: no operation
        // that could fail (a reply kept open between its parts).
        if (flushed_)
            inner_->close();
        else
            guarded([&] { inner_->close(); });
        // Reached only when the inner close did not throw. This record is what starts a fault set
        // by exhaust_writing_after.
        owner_.closed(path_);
    }
    void abandon() override { inner_->abandon(); }

  private:
    template <typename Step>
    void guarded(Step step) {
        // The count comes before the real work, so an operation chosen to fail never reaches the
        // inner file. Errors thrown by the work itself are outside this try and pass through
        // unchanged.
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
    std::string path_;
    bool lost_;  // the contents never reach the disk; the rename does
    int failed_ = 0;
    // Starts false, so closing an output that was never written or flushed counts as an operation.
    bool flushed_ = false;  // nothing written since the last flush
};

// The inner input, cut after `good` bytes: a read past them fails with a
// device error, and so does a read at the file's end.
class TailFailingInput : public InputFile {
  public:
    TailFailingInput(std::unique_ptr<InputFile> inner, std::size_t good)
        : inner_(std::move(inner)), left_(good) {}
    std::size_t read(char* buffer, std::size_t size) override {
        // With 10 good bytes and a buffer of 8, the reads give 8, then 2, then the error. Once
        // nothing is left the inner file is not asked again.
        const std::size_t n =
            left_ == 0 ? 0 : inner_->read(buffer, std::min(size, left_));
        if (n == 0)
            throw ExecutionError(error::device_io_error);
        left_ -= n;
        return n;
    }

  private:
    std::unique_ptr<InputFile> inner_;
    std::size_t left_;
};

// An input that runs out of memory at its first read.
class ExhaustedInput : public InputFile {
  public:
    explicit ExhaustedInput(std::unique_ptr<InputFile> opened)
        : opened_(std::move(opened)) {}
    std::size_t read(char*, std::size_t) override { throw std::bad_alloc(); }

  private:
    std::unique_ptr<InputFile> opened_;  // kept open, as a real read would
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& inner) : FileSystemWrapper(inner) {}

FaultyFileSystem::FaultyFileSystem(FileSystem& inner, long fail_at, int errno_value,
                                   bool sticky)
    : FileSystemWrapper(inner),
      fail_at_(fail_at),
      errno_value_(errno_value),
      sticky_(sticky) {}

FaultyFileSystem::FaultyFileSystem(FileSystem& inner, long fail_at,
                                   std::function<void()> thrower)
    : FileSystemWrapper(inner), fail_at_(fail_at), thrower_(std::move(thrower)) {}

// A second call for the same path replaces the number. Returning the object lets a test chain
// several faults.
FaultyFileSystem& FaultyFileSystem::fail_reading(const std::string& path, int number) {
    unreadable_[path] = number;
    return *this;
}

FaultyFileSystem& FaultyFileSystem::fail_writing(const std::string& path, int number) {
    unwritable_[path] = number;
    return *this;
}

FaultyFileSystem& FaultyFileSystem::unreadable_tail(const std::string& path,
                                                    std::size_t good) {
    tails_[path] = good;
    return *this;
}

FaultyFileSystem& FaultyFileSystem::exhaust_reading(const std::string& path) {
    exhausted_inputs_.insert(path);
    return *this;
}

FaultyFileSystem& FaultyFileSystem::exhaust_writing_after(const std::string& path,
                                                          const std::string& after) {
    exhausted_outputs_[path] = after;
    return *this;
}

// Evaluated afresh at each write, so an output already open starts failing as soon as the other
// path is closed.
bool FaultyFileSystem::writing_exhausted(const std::string& path) const {
    auto found = exhausted_outputs_.find(path);
    return found != exhausted_outputs_.end() && completed(found->second);
}

void FaultyFileSystem::step() {
    ++count_;
    // The count is raised first, so numbering starts at 1 and a fail_at_ of 0 never matches. With
    // fail_at_ 3, operations 1 and 2 pass and 3 fails; if sticky, 4 and later fail too, through
    // fired_.
    if (count_ == fail_at_ || (sticky_ && fired_)) {
        fired_ = true;
        // A thrower that returns normally falls through to the errno error below.
        if (thrower_)
            thrower_();
        throw ExecutionError(error_number_for_errno(errno_value_));
    }
}

void FaultyFileSystem::opening(const std::string& path, bool for_reading) {
    // Set before anything can throw, so that last_opened() names this path whichever fault refuses
    // the open. The flag is cleared only once both checks have passed.
    refused_ = path;
    refused_last_ = true;
    step();
    const auto& faults = for_reading ? unreadable_ : unwritable_;
    // Looked up after step(), so when both faults apply the counted one wins and path_failures_
    // stays as it was.
    auto found = faults.find(path);
    if (found != faults.end()) {
        ++path_failures_;
        throw ExecutionError(found->second);
    }
    refused_last_ = false;
}

void FaultyFileSystem::taken_up(const std::string& path) {
    // As an open that got through: the inner file system names the file.
    refused_last_ = false;
    FileSystemWrapper::taken_up(path);
}

const std::string& FaultyFileSystem::last_opened() const {
    return refused_last_ ? refused_ : FileSystemWrapper::last_opened();
}

bool FaultyFileSystem::exists(std::string_view prefix, std::string_view bare) {
    // Raises the count without going through step(). If this call takes the number fail_at_, the
    // next operation is already past it and the fault does not fire.
    ++count_;
    return FileSystemWrapper::exists(prefix, bare);
}

std::vector<std::string> FaultyFileSystem::find(std::string_view prefix,
                                                std::string_view pattern) {
    ++count_;
    return FileSystemWrapper::find(prefix, pattern);
}

std::string FaultyFileSystem::read_bytes(const std::string& path) {
    opening(path, true);
    return FileSystemWrapper::read_bytes(path);
}

std::unique_ptr<InputFile> FaultyFileSystem::open_input(const std::string& path) {
    opening(path, true);
    auto in = FileSystemWrapper::open_input(path);
    // Tested before the tail fault, so a path given both runs out of memory. The inner open has
    // already succeeded here, and the count is of opens, whether or not a read follows.
    if (exhausted_inputs_.count(path) != 0) {
        ++exhausted_;
        return std::make_unique<ExhaustedInput>(std::move(in));
    }
    auto tail = tails_.find(path);
    if (tail != tails_.end())
        return std::make_unique<TailFailingInput>(std::move(in), tail->second);
    return in;
}

// Counts as one operation however many lines there are. The tail and memory faults are not
// consulted here, only in open_input.
std::vector<std::string> FaultyFileSystem::read_lines(const std::string& path) {
    opening(path, true);
    return FileSystemWrapper::read_lines(path);
}

std::string FaultyFileSystem::read_or_create(const std::string& path) {
    opening(path, true);
    return FileSystemWrapper::read_or_create(path);
}

std::unique_ptr<OutputFile> FaultyFileSystem::open_output(const std::string& path,
                                                          WriteMode mode) {
    // Runs before the inner open, so a refused output leaves the inner file system untouched.
    opening(path, false);
    return std::make_unique<FaultyOutput>(
        FileSystemWrapper::open_output(path, mode), *this, path,
        lose_unsynced_ && mode == WriteMode::ReplaceNoSync);
}

void FaultyFileSystem::remove(const std::string& path) {
    // Does not go through opening(), so a failed remove leaves last_opened() as it was.
    step();
    FileSystemWrapper::remove(path);
}

}  // namespace quelvan::fakes
