// E-mail to dbfile mail, as a table run in this process: each message's
// text as filed (transfer encodings undone, charsets in the site's CP437),
// its subject, or the reason it is refused, and whether its sender is
// answered; then the answer itself, the decoders and the address reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "filer/mail_message.h"
#include "filer/mail_site.h"
#include "support/site_dir.h"

namespace quelvan::test {
namespace {

// An e-mail of `headers` (each ending LF) and `body`.
std::string email(const std::string& headers, const std::string& body) {
    // Each header already ends in LF, so this one LF makes the empty line that closes the headers.
    // Headers passed without their last LF would run straight into the body.
    return headers + "\n" + body;
}

const std::string kFromTrusted =
    "From: Joe Ham <N0ABC@Example.org>\n"
    "To: DBFILE@n0bbs.example.org\n"
    "Message-ID: <m1@example.org>\n";

// The message of exactly `size` bytes: its text padded with x.
std::string of_size(std::size_t size) {
    // The subject line and the empty line after it are 24 bytes, the 24 that the row of the
    // maximum size adds to kFromTrusted.size(). Another title here needs another number there.
    std::string head = kFromTrusted + "Subject: TECH: Exactly\n\n";
    // One byte is kept for the final LF: with a head of 92 + 24 = 116 bytes, a size of 2000 leaves
    // 1883 x's. The size must be at least head.size() + 1, since the unsigned subtraction would
    // otherwise wrap round to a huge length.
    return head + std::string(size - head.size() - 1, 'x') + "\n";
}

// Which outcome a row stands for follows from two of its fields: with `filed` set the text is in
// TECH, with `refusal` set it was turned away, and with both empty it waits for the sysop.
TEST(MailMessages, EachKindOfEmailIsFiledHeldOrRefused) {
    const struct {
        const char* name;
        // Some literals of the rows are split after a hex escape because the escape takes in every
        // hex digit that follows: \xb1 directly before "5 V" would be read as \xb15.
        std::string message;
        // A text that waits also gives 0, as in the row of the stranger; 1 is for a refusal.
        int status;
        std::string filed;    // TECH.001's bytes, "" when nothing was filed
        std::string subject;  // of the index line or the waiting file
        // Without a full stop: standard error is expected to end the reason with LF, the answer
        // with a full stop and LF.
        std::string refusal;  // "" when taken
        bool answered;
    } cases[] = {
        {"plain text", email(kFromTrusted + "Subject: TECH: Plain\n", "Hello\nworld\n"),
         0, crlf({"Hello", "world"}), "Plain", "", true},
        {"quoted-printable UTF-8",
         email(kFromTrusted +
                   "Subject: TECH: QP\nContent-Type: text/plain; charset=utf-8\n"
                   "Content-Transfer-Encoding: quoted-printable\n",
               "Caf=C3=A9 at 50 =\nohm.\n"),
         0, crlf({"Caf\x82 at 50 ohm."}), "QP", "", true},
        {"base64",
         email(kFromTrusted +
                   "Subject: TECH: B64\nContent-Type: text/plain; charset=\"us-ascii\"\n"
                   "Content-Transfer-Encoding: base64\n",
               "RGlwb2xlIGZvciA0MCBtCkN1dCBpdC4K\n"),
         0, crlf({"Dipole for 40 m", "Cut it."}), "B64", "", true},
        {"multipart with an HTML alternative",
         email(kFromTrusted + "Subject: TECH: Both\nMIME-Version: 1.0\n"
                              "Content-Type: multipart/alternative; boundary=\"b1\"\n",
               "preamble\n--b1\nContent-Type: text/plain; charset=us-ascii\n\n"
               "Plain part\n--b1\nContent-Type: text/html\n\n<p>HTML part</p>\n--b1--\n"),
         0, crlf({"Plain part"}), "Both", "", true},
        {"Latin-1 to CP437",
         email(kFromTrusted + "Subject: =?ISO-8859-1?Q?TECH:_=E9t=E9?=\n"
                              "Content-Type: text/plain; charset=ISO-8859-1\n"
                              "Content-Transfer-Encoding: 8bit\n",
               "\xe9t\xe9 \xb1"
               "5 V\n"),
         0,
         crlf({"\x82t\x82 \xf1"
               "5 V"}),
         "\x82t\x82", "", true},
        {"UTF-8 to CP437",
         email(kFromTrusted + "Subject: =?UTF-8?B?VEVDSDogw7xiZXI=?=\n"
                              "Content-Type: text/plain; charset=UTF-8\n",
               "\xc3\xbc"
               "ber 10 \xce\xa9 \xe2\x82\xac\n"),
         0,
         crlf({"\x81"
               "ber 10 \xea EUR"}),
         "\x81"
         "ber",
         "", true},
        {"a missing subject",
         email("From: n0abc@example.org\nTo: dbfile@n0bbs.example.org\n", "text\n"), 1,
         "", "",
         "its title names no database: begin the title with the database's name and a "
         "colon, as TECH: Dipole for 40 m (the databases here: TECH, WX)",
         true},
        {"an attachment only",
         email(kFromTrusted + "Subject: TECH: Manual\n"
                              "Content-Type: multipart/mixed; boundary=XX\n",
               "--XX\nContent-Type: application/pdf\n"
               "Content-Disposition: attachment; filename=a.pdf\n"
               "Content-Transfer-Encoding: base64\n\nJVBERi0=\n--XX\n"
               "Content-Type: text/plain\nContent-Disposition: "
               "attachment\n\nnotes\n--XX--\n"),
         1, "", "", "it holds no plain text (only HTML or attachments)", true},
        {"the server's own address",
         email("From: DBFILE@N0BBS.example.org\nTo: dbfile@n0bbs.example.org\n"
               "Subject: TECH: Loop\n",
               "text\n"),
         1, "", "", "it comes from the server's own name DBFILE@N0BBS.EXAMPLE.ORG",
         false},
        {"the maximum size", of_size(2000), 0,
         crlf({std::string(2000 - (kFromTrusted.size() + 24) - 1, 'x')}), "Exactly", "",
         true},
        {"one byte over", of_size(2001), 1, "", "",
         "it is over the 2000 bytes this site takes (mail-max-size)", true},
        {"sent by a program",
         email(kFromTrusted + "Subject: TECH: Daily\nAuto-Submitted: auto-generated\n",
               "report\n"),
         0, crlf({"report"}), "Daily", "", false},
        {"a stranger",
         email("From: stranger@example.org\nSubject: TECH: Mine\n", "mine\n"), 0, "",
         "Mine", "", true},
        {"an address without a call sign",
         email("From: who@example.org\nSubject: TECH: Who\n", "who\n"), 1, "", "",
         "the address who@example.org has no call sign here (mail-call), and the site "
         "has no mail-default-call",
         true},
        {"an address of one database",
         email("From: stranger@example.org\nTo: WX@n0bbs.example.org\n", "Rain\nlots\n"),
         0, "", "Rain", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new site for each row, so that a filed text is always TECH.001 and a waiting one
        // 00001.MSG, whatever the rows before it did.
        MailSite site;
        RunResult run = site.mail(c.message);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (!c.filed.empty()) {
            EXPECT_EQ(site.read("db/tech/TECH.001"), c.filed);
            // A line's place in the index is its number, counted from 0, so the empty first line
            // stands for number 000 and .001 comes second. The call is fixed here: a row filed for
            // a sender other than N0ABC would fail.
            EXPECT_EQ(site.read("db/tech/TECH0.IDX"),
                      crlf({"", filed_line(".001", "N0ABC", c.subject)}));
        } else {
            EXPECT_FALSE(site.exists("db/tech/TECH.001"));
        }
        if (c.filed.empty() && c.refusal.empty()) {
            // The LF on either side makes the match a whole line, so a longer subject that only
            // begins with the expected one does not pass.
            EXPECT_NE(
                site.read("pending/00001.MSG").find("\nSubject: " + c.subject + "\n"),
                std::string::npos);
        } else {
            // A text that was filed or refused must not even leave the directory behind.
            EXPECT_FALSE(site.exists("pending"));
        }
        if (!c.refusal.empty()) {
            EXPECT_NE(run.err.find("was not filed: " + c.refusal + "\n"),
                      std::string::npos)
                << run.err;
        }
        // The answer is written out (mail-sendmail is off).
        EXPECT_EQ(run.out.find("Auto-Submitted: auto-replied\n") != std::string::npos,
                  c.answered)
            << run.out;
        // The sender is told the same reason as standard error. A refusal that is not answered has
        // no such text to look for.
        if (c.answered && !c.refusal.empty()) {
            EXPECT_NE(run.out.find(" was not filed: " + c.refusal + ".\n"),
                      std::string::npos)
                << run.out;
        }
    }
}

TEST(MailMessages, TheAnswerIsAnEmailBackToTheSenderInUtf8) {
    MailSite site;
    RunResult run = site.mail(
        email(kFromTrusted + "Subject: =?UTF-8?Q?TECH:_Caf=C3=A9?=\n", "Text\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole output is compared, so the order of the headers counts too. The é of the title
    // comes back in two forms: inside an encoded word in the subject, as headers are ASCII, and as
    // plain UTF-8 bytes in the body.
    EXPECT_EQ(run.out,
              "From: dbfile@n0bbs.example.org\n"
              "To: n0abc@example.org\n"
              "Subject: =?UTF-8?B?UmU6IFRFQ0g6IENhZsOp?=\n"
              "In-Reply-To: <m1@example.org>\n"
              "References: <m1@example.org>\n"
              "Auto-Submitted: auto-replied\n"
              "MIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=UTF-8\n"
              "Content-Transfer-Encoding: 8bit\n"
              "\n"
              "Your text \"Caf\xc3\xa9\" is filed as TECH 001.\n");
}

// The sysop reads a waiting text in UTF-8: from the site's code page, and
// from CP437, what dbfile mail converted it to, when QUELVAN.SET names none.
TEST(MailMessages, AWaitingTextIsShownToTheSysopInUtf8) {
    const std::string latin1 = email(
        "From: stranger@example.org\nSubject: TECH: Tilt\n"
        "Content-Type: text/plain; charset=ISO-8859-1\n",
        "5 \xb0 tilt\n");
    const std::string settings = kMailSettings;
    // Cuts off everything up to the first LF, so the line that sets the charset must stay the
    // first of kMailSettings. With another line before it, both rounds would run with the charset
    // set.
    const std::string without_charset = settings.substr(settings.find('\n') + 1);
    for (const std::string& set : {settings, without_charset}) {
        MailSite site(set);
        ASSERT_EQ(site.mail(latin1).status, 0);
        // Compares from the first empty line to the end of the file, so the text must be stored
        // already converted: the degree sign comes in as Latin-1 \xb0, waits as CP437 \xf8, and is
        // shown below as UTF-8 \xc2\xb0.
        EXPECT_EQ(site.read("pending/00001.MSG")
                      .substr(site.read("pending/00001.MSG").find("\n\n")),
                  "\n\n5 \xf8 tilt\n")
            << set;
        EXPECT_NE(site.dbfile({"pending", "1"}).out.find("\n\n5 \xc2\xb0 tilt\n"),
                  std::string::npos)
            << set;
    }
}

// With mail-sendmail set, the answer goes to the program (sendmail -oi
// -t), also for accept, and standard output stays empty.
TEST(MailMessages, AnswersGoThroughSendmailWhenTheSysopSetsIt) {
    TempDir programs;
    programs.write("sendmail",
                   "#!/bin/sh\necho \"$@\" >> \"$0.args\"\ncat >> \"$0.out\"\n");
    ::chmod(programs.file("sendmail").c_str(), 0755);
    // The setting is added as a last line, which needs kMailSettings to end in LF.
    MailSite site(std::string(kMailSettings) +
                  "mail-sendmail = " + programs.file("sendmail") + "\n");
    RunResult run = site.mail(
        email("From: stranger@example.org\nSubject: TECH: Mine\nMessage-ID: <s1@x>\n",
              "mine\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    run = site.dbfile({"accept", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    // One line for each run: the first from mail, the second from accept. With -t the recipient is
    // read from the To header, and with -oi a line holding a single dot does not end the message.
    EXPECT_EQ(programs.read("sendmail.args"), "-oi -t\n-oi -t\n");
    // Holds both answers one after the other, so the checks look for pieces of it.
    const std::string sent = programs.read("sendmail.out");
    EXPECT_NE(sent.find("To: stranger@example.org\nSubject: Re: TECH: Mine\nIn-Reply-To: "
                        "<s1@x>\n"),
              std::string::npos)
        << sent;
    EXPECT_NE(
        sent.find("\nYour text \"Mine\" waits for the sysop's say before it is filed "
                  "in TECH.\n"),
        std::string::npos)
        << sent;
    // The number appears only in the answer to accept; while the text waits, its sender is told
    // just the database.
    EXPECT_NE(sent.find("\nYour text \"Mine\" is filed as TECH 001.\n"),
              std::string::npos)
        << sent;
}

TEST(MailMessages, TheDecoders) {
    using filer::decode_base64;
    using filer::decode_header_words;
    using filer::decode_quoted_printable;
    // The line end falls inside a group of four digits and must be skipped, not end the group. The
    // next line has six bytes, which fill two groups and need no padding.
    EXPECT_EQ(decode_base64("SGVs\r\nbG8=\r\n"), "Hello");
    EXPECT_EQ(decode_base64("SGVsbG8h"), "Hello!");
    // Four rules in one input: =3D becomes "=", a "=" at the end of a line joins it to the next,
    // spaces before a line end are dropped, and =ZZ, which is no hex pair, stays as it is.
    EXPECT_EQ(decode_quoted_printable("a=3Db=\r\nc  \r\nd=ZZ\r\n"), "a=bc\r\nd=ZZ\r\n");
    // In the Q form "_" is a space, and the space between two encoded words is dropped, so "a_b"
    // and "c" give "a bc"; next to plain text it stays. A byte in an unknown charset becomes "?",
    // and raw bytes outside an encoded word are read as UTF-8.
    const struct {
        const char* value;
        const char* text;
    } words[] = {
        {"plain words", "plain words"},
        {"=?utf-8?q?a_b?= =?utf-8?q?c?=", "a bc"},
        {"x =?ISO-8859-1?Q?=E9?= y", "x \x82 y"},
        {"=?UTF-8?B?w6k=?=", "\x82"},
        {"=?x-unknown?q?=E9?=", "?"},
        {"raw \xc3\xa9", "raw \x82"},
    };
    for (const auto& w : words)
        EXPECT_EQ(decode_header_words(w.value, "CP437"), w.text) << w.value;
}

TEST(MailMessages, AddressesOfAHeader) {
    using Strings = std::vector<std::string>;
    // Addresses come out in lower case. A comma inside a quoted name does not split the list, a
    // comment in parentheses is left out, and an empty header gives an empty list.
    const struct {
        const char* value;
        Strings addresses;
    } cases[] = {
        {"N0ABC@Example.org", {"n0abc@example.org"}},
        {"Joe <joe@x.org>", {"joe@x.org"}},
        {"\"Ham, Joe\" <joe@x.org>, ann@y.org (Ann)", {"joe@x.org", "ann@y.org"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filer::addresses_of(c.value), c.addresses) << c.value;
}

TEST(MailMessages, AnFbbServerFile) {
    // The first line gives the recipient and sender, the second the title. The R: lines that
    // follow are routing and must not reach the text.
    filer::Message message = filer::read_fbb_message(
        "SP DBFILE @ N0BBS < N0ABC-5 $12345_N0BBS\nTECH: Dipole\n"
        "R:240517/1403Z @:N0BBS.#TEST\nR:240517/1400Z @:N1BBS\nFirst\r\n/EX in a line\r\n"
        "\r\n\n/EX\n");
    EXPECT_EQ(message.problem, "");
    EXPECT_TRUE(message.from_fbb);
    EXPECT_EQ(message.to, std::vector<std::string>{"DBFILE"});
    // The suffix -5 is kept here, while the route after "@" is not part of the recipient.
    EXPECT_EQ(message.from, "N0ABC-5");
    EXPECT_EQ(message.title, "TECH: Dipole");
    // Only a line that is /EX alone ends the text, so "/EX in a line" stays in it. The empty lines
    // before the end are dropped, whether they end in CRLF or LF.
    EXPECT_EQ(message.text, "First\r\n/EX in a line\r\n");
}

}  // namespace
}  // namespace quelvan::test
