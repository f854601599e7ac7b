// One message as dbfile mail takes it: from the file that FBB hands a
// server, or an e-mail in RFC 5322 form. Both become the same Message: who
// sent it, to which names, its title and its text in the site's code
// page, and what marks it as sent by a program, which is never answered.
//
// An FBB server file holds the message as FBB would forward it:
//
//   SP DBFILE < N0ABC            (the command: to, from, perhaps @ and $BID)
//   TECH: Dipole for 40 m        (the title)
//   Cut it to 20 m a side.       (the text, lines ending CR LF or LF)
//   /EX
//
// An e-mail gives its From, To, Cc, Subject and Message-ID, and the first
// text/plain part that is no attachment: headers unfolded, encoded words
// (RFC 2047) and the quoted-printable and base64 transfer encodings
// decoded, its charset converted to the site's code page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvan::filer {

// The code page of the texts of a site whose QUELVAN.SET names none, as
// iconv names it: what e-mail is converted to.
inline constexpr const char* kDefaultMailCodePage = "CP437";

struct Message {
    bool from_fbb = false;
    // The names it was sent to, in upper case: FBB's server name, or the
    // e-mail's To and Cc addresses.
    std::vector<std::string> to;
    // The sender: FBB's call sign as given (N0ABC-5), or the e-mail's
    // address, in lower case.
    std::string from;
    std::string title;  // decoded, in the site's code page
    std::string text;   // the text, in the site's code page
    std::string message_id;
    // Sent by a program (Auto-Submitted, Precedence bulk, junk or list, a
    // mailing list, a bounce): filed or held like any message, never
    // answered.
    bool automatic = false;
    // Why it cannot be taken as a text at all; "" when it can.
    std::string problem;
};

// The message of an FBB server file's bytes.
Message read_fbb_message(std::string_view bytes);

// The message of an e-mail's bytes, its text converted to `code_page` (as
// iconv names it).
Message read_mail_message(std::string_view bytes, const std::string& code_page);

// Decoding, for the table tests: base64 (what is no base64 letter passed
// over), quoted-printable (soft line ends joined) and a header's encoded
// words, converted to `code_page`.
std::string decode_base64(std::string_view text);
std::string decode_quoted_printable(std::string_view text);
std::string decode_header_words(std::string_view value, const std::string& code_page);

// The address of a From, To or Cc header's mailbox: what stands in <...>,
// else the text without comments; lower case.
std::vector<std::string> addresses_of(std::string_view value);

}  // namespace quelvan::filer
