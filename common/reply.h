// The reply file: every line ends in CR LF.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/files.h"

namespace quelvan {

// The reply file of a reply base (the reply name, "LO" when it is empty):
// base + ".OUT".
std::string reply_file_name(std::string_view base);

// Writes lines to one reply file, opened once per run: on the first line
// (appending, or created anew with `start_new`). close() ends a part of
// the reply as closing the file would, writing out what the part holds and
// reporting a failure then, but keeps the file open; the next line takes it
// up again, noted by the file layer as the last file opened, as opening it
// anew would be (FileSystem::taken_up). So the moment a failing write is
// counted and the file a failure names are those of closing the file after
// each part and opening it again, without the opens. finish() closes the
// file for good; a writer destroyed without it closes the file quietly,
// what was written staying written.
class ReplyWriter {
  public:
    ReplyWriter(FileSystem& files, std::string path)
        : files_(files), path_(std::move(path)) {}

    // Opens the file for appending (created when missing) if not yet open,
    // or takes it up again after close().
    void open_append();
    // Creates the file anew; what it held is lost.
    void start_new();
    void line(std::string_view text);
    // Bytes as they are (the caller ends its lines).
    void write(std::string_view bytes);
    // Ends a part of the reply: see above.
    void close();
    // Closes the file, reporting a failure of the close itself.
    void finish();
    const std::string& path() const { return path_; }

  private:
    FileSystem& files_;
    std::string path_;
    std::unique_ptr<OutputFile> out_;
    bool paused_ = false;  // out_ kept open since close()
    bool broken_ = false;  // a write to out_ failed
};

// Copies a sysop's text file line by line, each line ending CR LF, up to
// its first Ctrl-Z.
void copy_text_lines(FileSystem& files, const std::string& path, ReplyWriter& reply);
// The same for a file already open.
void copy_text_lines(InputFile& in, ReplyWriter& reply);

}  // namespace quelvan
