// The answers dbfile mail, accept and reject give a message's sender: a
// message appended to FBB's import file, which FBB delivers as a new
// message, or an e-mail written out or handed to sendmail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelvan {
class Disk;
}

namespace quelvan::filer {

struct Answer {
    bool fbb = false;                // through FBB's import file, else e-mail
    std::string to;                  // the call sign or address answered
    std::string from;                // the name the message came to
    std::string title;               // the title answered ("Re: " is added)
    std::string message_id;          // e-mail: the message answered
    std::vector<std::string> lines;  // the answer's text, in the code page
};

// "Re: " and the title, unless it begins so already.
std::string answer_title(const std::string& title);

// The answer as FBB imports it, lines ending LF:
//   SP N0ABC < DBFILE
//   Re: TECH: Dipole for 40 m
//   ...
//   /EX
// A line of the text that FBB would take as the end ("/EX", Ctrl-Z) is
// written with a blank before it.
std::string fbb_answer_bytes(const Answer& answer);

// The answer as an e-mail (RFC 5322, UTF-8 text, Auto-Submitted:
// auto-replied so that no other program answers it), its text converted
// from `code_page` (iconv's name; "" as stored). `own_address` is its
// From.
std::string mail_answer_bytes(const Answer& answer, const std::string& own_address,
                              const std::string& code_page);

// The import file of FBB: `configured` when given, else the import line
// of FBB's fbb.conf (`fbb_config`, FBBCONF, when set, else Debian's
// /etc/ax25/fbb/fbb.conf), else FBB's own default.
std::string fbb_import_file(Disk& disk, const std::optional<std::string>& configured,
                            const std::optional<std::string>& fbb_config);

// FBB's lock of an import file: the same name with ".lck" for its
// extension (mail.in, mail.lck).
std::string fbb_lock_file(const std::string& import_file);

// Appends `bytes` to the import file in one write, holding FBB's lock: the
// lock file made new (FBB waits while it is there), removed after the
// write. A lock older than an hour is taken as left by a run that died,
// and removed, as FBB does; a younger one is waited for at most
// `wait_seconds`. `now` is the time in seconds since the epoch. Returns
// "" or why the answer could not be written.
std::string append_to_import_file(Disk& disk, const std::string& import_file,
                                  const std::string& bytes, double wait_seconds,
                                  std::int64_t now);

// Hands an e-mail to `program` (sendmail -oi -t). Returns "" or why not.
std::string send_mail(const std::string& program, const std::string& bytes);

}  // namespace quelvan::filer
