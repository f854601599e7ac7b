/*
 * Writes the two fixed kinds of help into the reply: the database's own help file, or a text about
 * the service. Both use kBanner, the help only when the file is not there.
 */
#include "server/help.h"

#include "common/version.h"
#include "formats/help_files.h"

namespace quelvan::server {

// The three pieces are joined when compiled, so QUELVAN_VERSION must be a string literal.
const char* const kBanner =
    "Quelvan V" QUELVAN_VERSION "G, Real time server for packet radio text databases";

void help_routine(const Site& site, Env& env, ReplyWriter& reply) {
    // Appending keeps what the reply already holds, whereas information_text starts it anew.
    reply.open_append();
    std::string name = formats::database_help_file(site.database());
    // The result of the opening itself decides between the file and the substitute text, so no
    // separate exists test is needed.
    if (auto in = env.files.open_existing(site.text_dir, name)) {
        copy_text_lines(*in, reply);
        reply.line("");
    } else {
        reply.line(
            "The information file has not been provided by the sysop at this time");
        reply.line("");
        reply.line(kBanner);
    }
}

void information_text(const Site& site, ReplyWriter& reply) {
    reply.start_new();
    reply.line("Your sysop  has provided this Real Time " + site.database() +
               " data server for your");
    reply.line("enjoyment and use, please direct any suggestions to him or her");
    reply.line("Or contact:");
    reply.line("  the maintainers of this server, by packet mail to the sysop of");
    reply.line("  your home BBS, who will pass your message on.");
    reply.line("");
    reply.line(kBanner);
    reply.line("");
    reply.line("");
    reply.line("Searches the sysop's text databases by subject, sender and text,");
    reply.line("reads their files and lists the newest entries, one command at a");
    reply.line("time, so that every reply stays short on a slow radio link.");
    reply.line("Enter DOOR HELP at this time for instructions");
    reply.line("");
}

}  // namespace quelvan::server
