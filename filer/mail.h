// dbfile mail: one message, from FBB's server file or as an e-mail on
// standard input, filed at once when its sender is trusted for its
// database, else kept waiting for the sysop (formats/pending_texts.h);
// dbfile pending, accept and reject: the sysop's say over what waits. The
// sender is answered each time the way the message came, unless the
// message is itself an answer or was sent by a program.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/env.h"
#include "filer/filer.h"
#include "filer/mail_message.h"
#include "filer/options.h"
#include "formats/shared_settings.h"

namespace quelvan::filer {

// The exit status of a message that could be neither filed nor kept for
// a reason that may pass (a lock, the disk): a mail server tries again.
inline constexpr int kTryAgainLater = 75;

int mail_message(const Args& args, Env& env, const FilerHost& host);
int list_pending(const Args& args, Env& env);
int accept_pending(const Args& args, Env& env, const FilerHost& host);
int reject_pending(const Args& args, Env& env, const FilerHost& host);

// What a message becomes, by the site's mail settings and databases.
struct Intake {
    std::string database;            // "" when the message names none
    std::string call;                // the sender, as filed
    std::string subject;             // as filed: cut to the field, never empty
    std::string answer_to;           // the call or address answered; "" none
    std::string server;              // the name the answers come from
    bool trusted = false;            // filed at once
    std::vector<std::string> notes;  // what was changed, for the answer
    std::string refusal;             // why it cannot be filed at all; ""
};

// `size` is the message's size as it arrived (at most max + 1 bytes read),
// `databases` the site's database names in upper case.
Intake take_in(const Message& message, const formats::MailSettings& mail,
               const std::vector<std::string>& databases, std::size_t size);

}  // namespace quelvan::filer
