// The reply file: every line ends in CR LF.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/files.h"

namespace quelvan {

// Writes lines to one reply file. The file is opened on the first line
// (appending, or created anew with `start_new`), and stays open until
// close() or destruction.
// The reply file of a reply base (the reply name, "LO" when it is empty):
// base + ".OUT".
std::string reply_file_name(std::string_view base);

class ReplyWriter {
  public:
    ReplyWriter(FileSystem& files, std::string path)
        : files_(files), path_(std::move(path)) {}

    // Opens the file for appending (created when missing) if not yet open.
    void open_append();
    // Creates the file anew; what it held is lost.
    void start_new();
    void line(std::string_view text);
    // Bytes as they are (the caller ends its lines).
    void write(std::string_view bytes);
    void close();
    const std::string& path() const { return path_; }

  private:
    FileSystem& files_;
    std::string path_;
    std::unique_ptr<OutputFile> out_;
};

// Copies a sysop's text file line by line, each line ending CR LF, up to
// its first Ctrl-Z.
void copy_text_lines(FileSystem& files, const std::string& path, ReplyWriter& reply);
// The same for a file already open.
void copy_text_lines(InputFile& in, ReplyWriter& reply);

}  // namespace quelvan
