#include "door/help.h"

#include <string>

#include "door/banner.h"
#include "formats/help_files.h"

namespace quelvan::door {

void door_help(FileSystem& files, std::string_view door_dir, ReplyWriter& reply) {
    reply.open_append();
    const std::string trailer = std::string(door_dir) + formats::kDoorTrailerFile;
    // Opening for appending leaves an existing trailer as it is and creates
    // an empty one otherwise, so the sysop finds the file to fill in.
    files.open_output(trailer, WriteMode::Append)->close();
    if (auto in = files.open_existing(door_dir, formats::kDoorHelpFile)) {
        copy_text_lines(*in, reply);
        copy_text_lines(files, trailer, reply);
    } else {
        reply.line(
            "The information file has not been provided by the sysop at this time");
    }
    reply.line("");
    reply.line(banner);
    reply.close();
}

}  // namespace quelvan::door
