/*
 * Checks how a request line is cut into fields: "!" starts the database, "@" the reply name, "<"
 * or "[" the door name, and "*" the command with its words. A table gives lines in the two forms,
 * Server and DoorManager, with the fields expected, and one loop puts them through parse_request.
 * The other tests pass the parsed request on to reply_base and has_plain_names, so they rest on
 * the parsing being right.
 */
#include "common/request_line.h"

#include <gtest/gtest.h>

namespace quelvan {
namespace {

struct Case {
    const char* line;
    Form form;
    // False when a marker the form needs is missing. The fields after the gap then stay empty:
    // "!TECH USER1 <A> *HELP" has no "@", so its door and command are empty too.
    bool complete;
    const char* database;
    const char* reply;
    const char* door;
    const char* command;
    // Words a row leaves out are null pointers here and stand for empty words.
    std::array<const char*, 7> args;
};

constexpr Form S = Form::Server;
constexpr Form D = Form::DoorManager;

// Fields come out in upper case. Words after the seventh are dropped, a run of blanks separates
// like one, and a tab vanishes, so "ANT\tENNA" is one word. A blank right after "*" gives an empty
// command and makes HELP the first word. A "*" ahead of the door name leaves the line complete but
// without a command.
const Case kCases[] = {
    {" !tech @user1 <user1> *find antenna tuner",
     S,
     true,
     "TECH",
     "USER1",
     "USER1",
     "FIND",
     {"ANTENNA", "TUNER", "", "", "", "", ""}},
    {"!TECH @USER1 [user1] *HELP", S, true, "TECH", "USER1", "USER1", "HELP", {}},
    {"!TECH @USER1 <user1] *HELP", S, true, "TECH", "USER1", "USER1", "HELP", {}},
    {"!TECH@USER1 <A> *HELP", S, true, "TECH@", "USER1", "A", "HELP", {}},
    {"!TECH @ <A> *HELP", S, true, "TECH", "", "A", "HELP", {}},
    {"!TECH @USER1 <A> * HELP", S, true, "TECH", "USER1", "A", "", {"HELP"}},
    {"!TECH @USER1 <A> *READ 1 2 3 4 5 6 7 8",
     S,
     true,
     "TECH",
     "USER1",
     "A",
     "READ",
     {"1", "2", "3", "4", "5", "6", "7"}},
    {"!TECH @USER1 <A> *READ 1  2", S, true, "TECH", "USER1", "A", "READ", {"1", "2"}},
    {"!TECH @USER1 <A> *FIND ANT\tENNA",
     S,
     true,
     "TECH",
     "USER1",
     "A",
     "FIND",
     {"ANTENNA"}},
    {"!TECH @USER1 *HELP <A>", S, true, "TECH", "USER1", "A", "", {}},
    {"!TECH @USER1 <A> HELP", S, false, "TECH", "USER1", "", "", {}},
    {"!TECH USER1 <A> *HELP", S, false, "TECH", "", "", "", {}},
    // A field without its closing character runs to the end of the line.
    {"!TECH @USER1 <A *HELP X", S, true, "TECH", "USER1", "A *HELP X", "", {}},
    // A ">" before any "<" ends the door scan with an empty name.
    {"!TECH @USER1 > <A> *HELP", S, true, "TECH", "USER1", "", "HELP", {}},
    // A "!" inside the database field is dropped; a blank or "@" first
    // leaves the field empty.
    {"!TE!CH @U <A> *I", S, true, "TECH", "U", "A", "I", {}},
    {"@U !TECH <A> *I", S, true, "", "U", "A", "I", {}},
    // Further "@" and "*" inside the fields are dropped.
    {"!T @U@V <A> *HE*LP", S, true, "T", "UV", "A", "HELP", {}},
    // Door manager: the reply name is the first word after its "@".
    {"X@ABC <U> *GOTO TECH", D, true, "", "ABC", "U", "GOTO", {"TECH"}},
    {"USER1 @ABC <U> *GOTO", D, true, "", "", "U", "GOTO", {}},
    {"@USER1 <USER1> *GOTO tech antenna",
     D,
     true,
     "",
     "USER1",
     "USER1",
     "GOTO",
     {"TECH", "ANTENNA"}},
    {"@A@B <U> *I", D, true, "", "AB", "U", "I", {}},
    {"@USER1 <USER1> GOTO", D, false, "", "USER1", "", "", {}},
};

TEST(RequestLine, ParsesEveryField) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        Request request = parse_request(c.line, c.form);
        EXPECT_EQ(request.complete, c.complete);
        EXPECT_EQ(request.database, c.database);
        EXPECT_EQ(request.reply, c.reply);
        EXPECT_EQ(request.door, c.door);
        EXPECT_EQ(request.command, c.command);
        for (int i = 0; i < 7; ++i) {
            // The null test comes first because comparing a std::string with a null pointer is
            // undefined.
            EXPECT_EQ(request.args[i], c.args[i] ? c.args[i] : "") << "word " << i + 1;
        }
    }
}

// A bare "@" gives an empty reply name, for which reply_base puts LO; a name that is given passes
// unchanged.
TEST(RequestLine, ReplyBaseIsLoWhenEmpty) {
    EXPECT_EQ(reply_base(parse_request("!T @ <A> *I", Form::Server)), "LO");
    EXPECT_EQ(reply_base(parse_request("!T @N0CALL <A> *I", Form::Server)), "N0CALL");
}

// A path separator, a wildcard, a colon, or a name that is just "." or ".." makes a name not
// plain. Each refused row spoils a single field, so a check that skipped the database, reply or
// door name would show.
TEST(RequestLine, NamesThatAreNotPlainAreRefused) {
    const struct {
        const char* line;
        Form form;
        // An empty name counts as plain, as in the row with a bare "@" and "<>".
        bool plain;
    } cases[] = {
        {"!TECH @USER1 <USER1> *HELP", Form::Server, true},
        {"!TECH @ <> *HELP", Form::Server, true},
        {"!TECH @../../tmp/x <USER1> *HELP", Form::Server, false},
        {"!TECH @USER1 <../etc/passwd> *HELP", Form::Server, false},
        {"!TECH @USER1 <..> *HELP", Form::Server, false},
        {"!../X @USER1 <USER1> *HELP", Form::Server, false},
        {"!TE*H @USER1 <USER1> *HELP", Form::Server, false},
        {"!TECH @US?R <USER1> *HELP", Form::Server, false},
        {"!TECH @USER1 <A\\B> *HELP", Form::Server, false},
        {"@USER1 <../../etc/cron.d/x> *GOTO", Form::DoorManager, false},
        {"@. <USER1> *GOTO", Form::DoorManager, false},
        {"!TECH @C:N0CALL <EVIL> *LIST 2", Form::Server, false},
        {"!TECH @EVIL <C:N0CALL> *LIST 2", Form::Server, false},
        {"!C:TECH @EVIL <EVIL> *LIST 2", Form::Server, false},
        {"@C:N0CALL <EVIL> *GOTO WX", Form::DoorManager, false},
        {"@EVIL <C:N0CALL> *GOTO WX", Form::DoorManager, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(has_plain_names(parse_request(c.line, c.form), c.form), c.plain);
    }
}

}  // namespace
}  // namespace quelvan
