#include "common/reply.h"

namespace quelvan {

std::string reply_file_name(std::string_view base) {
    return std::string(base) + ".OUT";
}

void ReplyWriter::open_append() {
    if (!out_) {
        broken_ = false;
        out_ = files_.open_output(path_, WriteMode::Append);
    } else if (paused_) {
        files_.taken_up(path_);
    }
    paused_ = false;
}

void ReplyWriter::start_new() {
    if (out_) {
        auto out = std::move(out_);
        out->close();
    }
    paused_ = false;
    broken_ = false;
    out_ = files_.open_output(path_, WriteMode::Truncate);
}

void ReplyWriter::line(std::string_view text) {
    // The two writes of OutputFile::line.
    write(text);
    write("\r\n");
}

void ReplyWriter::write(std::string_view bytes) {
    open_append();
    try {
        out_->write(bytes);
    } catch (...) {
        broken_ = true;
        throw;
    }
}

void ReplyWriter::close() {
    if (!out_ || paused_)
        return;
    if (broken_) {
        // A write of this part failed: the file is closed as it was.
        broken_ = false;
        auto out = std::move(out_);
        out->close();
        return;
    }
    try {
        out_->flush();
    } catch (...) {
        // Given up, as a failing close gives it up: the next line opens
        // the file again.
        out_.reset();
        throw;
    }
    paused_ = true;
}

void ReplyWriter::finish() {
    if (!out_)
        return;
    auto out = std::move(out_);
    paused_ = false;
    broken_ = false;
    out->close();
}

void copy_text_lines(FileSystem& files, const std::string& path, ReplyWriter& reply) {
    // Block by block: a text of any size, even one long line, is copied
    // with one block in memory.
    copy_text_lines(*files.open_input(path), reply);
}

void copy_text_lines(InputFile& in, ReplyWriter& reply) {
    CrLfCopier copier;
    auto write = [&](std::string_view bytes) { reply.write(bytes); };
    for_each_block(in, [&](std::string_view block) { return copier.feed(block, write); });
    copier.finish(write);
}

}  // namespace quelvan
