#include "common/file_rewrite.h"

#include <cstring>

#include "common/execution_error.h"

namespace quelvan {

// The old file as the caller reads it: every block also goes to the
// comparison.
class FileRewrite::Input : public InputFile {
  public:
    Input(FileRewrite& owner, std::unique_ptr<InputFile> inner)
        : owner_(owner), inner_(std::move(inner)) {}
    std::size_t read(char* buffer, std::size_t size) override {
        const std::size_t got = inner_->read(buffer, size);
        owner_.old_bytes(std::string_view(buffer, got));
        return got;
    }

  private:
    FileRewrite& owner_;
    std::unique_ptr<InputFile> inner_;
};

class FileRewrite::Output : public OutputFile {
  public:
    explicit Output(FileRewrite& owner) : owner_(owner) {}
    void write(std::string_view bytes) override { owner_.new_bytes(bytes); }
    void flush() override {
        if (owner_.replacement_)
            owner_.replacement_->flush();
    }
    void close() override { owner_.close(); }
    void abandon() override { owner_.abandon(); }

  private:
    FileRewrite& owner_;
};

FileRewrite::FileRewrite(FileSystem& files, std::string path, WriteMode mode,
                         std::unique_ptr<InputFile> old)
    : files_(files),
      path_(std::move(path)),
      mode_(mode),
      output_(std::make_unique<Output>(*this)),
      same_(old != nullptr) {
    if (old)
        input_ = std::make_unique<Input>(*this, std::move(old));
}

FileRewrite::~FileRewrite() {
    abandon();
}

InputFile* FileRewrite::old() {
    return input_.get();
}

OutputFile& FileRewrite::out() {
    return *output_;
}

void FileRewrite::old_bytes(std::string_view bytes) {
    if (!same_)
        return;
    if (bytes.empty())
        old_ended_ = true;
    old_ahead_.append(bytes);
    compare();
}

void FileRewrite::new_bytes(std::string_view bytes) {
    if (done_)
        throw ExecutionError(error::bad_file_name_or_number);
    if (same_) {
        new_ahead_.append(bytes);
        compare();
    }
    // The replacement is opened here, in a write, never while the old file
    // is read: what fails then is a write of the rewrite.
    if (!replacement_ && (!same_ || held_.size() + bytes.size() > kHeldMost))
        open_replacement();
    if (replacement_)
        replacement_->write(bytes);
    else
        held_.append(bytes);
}

// Takes off what the two sides agree on so far.
void FileRewrite::compare() {
    const std::size_t n = std::min(old_ahead_.size(), new_ahead_.size());
    if (n > 0 && std::memcmp(old_ahead_.data(), new_ahead_.data(), n) != 0) {
        differ();
        return;
    }
    old_ahead_.erase(0, n);
    new_ahead_.erase(0, n);
    if ((old_ended_ && !new_ahead_.empty()) || old_ahead_.size() > kAheadMost ||
        new_ahead_.size() > kAheadMost)
        differ();
}

void FileRewrite::differ() {
    same_ = false;
    old_ahead_.clear();
    old_ahead_.shrink_to_fit();
    new_ahead_.clear();
    new_ahead_.shrink_to_fit();
}

void FileRewrite::open_replacement() {
    replacement_ = files_.open_output(path_, mode_);
    std::string held = std::move(held_);
    held_.clear();
    replacement_->write(held);
}

bool FileRewrite::close() {
    if (done_)
        return replacement_ != nullptr;
    if (same_ && !old_ended_) {
        // What the caller left unread: the old file must end here too, so
        // any byte more of it is a difference.
        try {
            for_each_block(*input_,
                           [&](std::string_view) { return same_ && old_ahead_.empty(); });
        } catch (const ExecutionError&) {
            differ();  // unread, so written as without the comparison
        }
    }
    if (same_ && old_ended_ && old_ahead_.empty() && new_ahead_.empty()) {
        done_ = true;
        if (replacement_) {
            replacement_->abandon();
            replacement_.reset();
        }
        files_.rewrite_skipped(path_);
        return false;
    }
    if (!replacement_)
        open_replacement();
    done_ = true;
    replacement_->close();
    return true;
}

void FileRewrite::abandon() {
    if (done_)
        return;
    done_ = true;
    if (replacement_)
        replacement_->abandon();
}

}  // namespace quelvan
