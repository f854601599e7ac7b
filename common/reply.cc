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

void copy_text_lines(FileSystem& files, const std::string& path, ReplyWriter& reply) {
    std::string bytes = files.read_bytes(path);
    FileSystem::for_each_line(bytes, [&](std::string_view line) { reply.line(line); });
}

}  // namespace quelvan
