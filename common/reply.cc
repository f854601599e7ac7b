#include "common/reply.h"

namespace quelvan {

std::string reply_file_name(std::string_view base) {
    return std::string(base) + ".OUT";
}

void ReplyWriter::open_append() {
    if (!out_)
        out_ = files_.open_output(path_, WriteMode::Append);
}

void ReplyWriter::start_new() {
    if (out_)
        out_->close();
    out_.reset();
    out_ = files_.open_output(path_, WriteMode::Truncate);
}

void ReplyWriter::line(std::string_view text) {
    open_append();
    out_->line(text);
}

void ReplyWriter::close() {
    if (!out_)
        return;
    auto out = std::move(out_);
    out->close();
}

void ReplyWriter::write(std::string_view bytes) {
    open_append();
    out_->write(bytes);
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
