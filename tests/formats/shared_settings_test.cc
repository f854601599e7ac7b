// QUELVAN.SET, the site's shared settings: each line's reading, the lines
// passed over and why, and the file found in the site without regard to
// case.
#include "formats/shared_settings.h"

#include <gtest/gtest.h>

#include "fakes/memory_files.h"

namespace quelvan::formats {
namespace {

using Strings = std::vector<std::string>;

// CR LF, a lone LF and a lone CR each end a line, even within one file. Setting names are read in
// any case and the blanks around the = are optional. The charset comes out in upper case, but the
// log's path keeps its case because it names a file.
TEST(SharedSettings, EachSettingAsWritten) {
    SharedSettingsRead read = parse_shared_settings(
        "# QUELVAN.SET\r\n"
        "\r\n"
        "  Charset =  latin1  \r\n"
        "log = /var/log/quelvan/bbshost.log\n"
        "TIME-LIMIT=2.5\r"
        "pg-time-limit = 10\r\n");
    EXPECT_EQ(read.problems, Strings{});
    EXPECT_EQ(read.settings.charset, "LATIN1");
    EXPECT_EQ(read.settings.log, "/var/log/quelvan/bbshost.log");
    EXPECT_EQ(read.settings.time_limit, 2.5);
    EXPECT_EQ(read.settings.pg_time_limit, 10);
}

// The fields stay without a value instead of holding a default, so a caller can tell "not set"
// from any setting. A lone Ctrl-Z, the old DOS end-of-file mark, is not reported as a bad line.
TEST(SharedSettings, NothingSetKeepsEveryDefault) {
    for (const char* text : {"", "# nothing\r\n", "\r\n\r\n", "\x1a"}) {
        SharedSettingsRead read = parse_shared_settings(text);
        EXPECT_FALSE(read.settings.charset) << text;
        EXPECT_FALSE(read.settings.log);
        EXPECT_FALSE(read.settings.time_limit);
        EXPECT_FALSE(read.settings.pg_time_limit);
        EXPECT_EQ(read.problems, Strings{});
    }
}

// A limit must be a number from end to end, so "5s" is refused. "nan" is refused as well, although
// the C library's number reading accepts it, and so is "1e8", although it is above 0.
TEST(SharedSettings, LinesPassedOverAreNamedAndTheOthersStillCount) {
    const struct {
        const char* line;
        const char* problem;
    } cases[] = {
        {"colour = blue", "unknown setting \"colour\""},
        {"charset", "not a setting (key = value)"},
        {"charset = utf-8", "charset takes CP437 or LATIN1, not \"utf-8\""},
        {"charset =", "charset takes CP437 or LATIN1, not \"\""},
        {"log =  ", "log needs a file"},
        {"time-limit = 0", "time-limit needs a number of seconds above 0, not \"0\""},
        {"time-limit = -3", "time-limit needs a number of seconds above 0, not \"-3\""},
        {"time-limit = 1e8", "time-limit needs a number of seconds above 0, not \"1e8\""},
        {"pg-time-limit = ten",
         "pg-time-limit needs a number of seconds above 0, not \"ten\""},
        {"pg-time-limit = 5s",
         "pg-time-limit needs a number of seconds above 0, not \"5s\""},
        {"pg-time-limit = nan",
         "pg-time-limit needs a number of seconds above 0, not \"nan\""},
    };
    // The bad line stands between two good ones. That shows that the count in the message starts
    // at 1, that a refused charset leaves the earlier CP437 in place, and that a refused
    // time-limit does not keep the later 7 from counting.
    for (const auto& c : cases) {
        SharedSettingsRead read = parse_shared_settings(
            std::string("charset = CP437\r\n") + c.line + "\r\n" + "time-limit = 7\r\n");
        EXPECT_EQ(read.problems, Strings{std::string("QUELVAN.SET line 2: ") + c.problem})
            << c.line;
        EXPECT_EQ(read.settings.charset, "CP437") << c.line;
        EXPECT_EQ(read.settings.time_limit, 7) << c.line;
    }
    // A setting given twice: the last one counts.
    EXPECT_EQ(parse_shared_settings("log = a\nlog = b\n").settings.log, "b");
}

TEST(SharedSettings, TheMailSettings) {
    // A word between the setting's name and the = says which database or address the line is for.
    // Lists may be parted by commas or blanks.
    SharedSettingsRead read = parse_shared_settings(
        "mail-server = dbfile, QVTEXT\n"
        "Mail-Server wx = WXDB wx@n0bbs.example.org\n"
        "mail-trusted TECH = n0abc, N0DEF\n"
        "mail-call N0ABC@Example.org = n0abc\n"
        "mail-default-call = email\n"
        "mail-max-size = 1000\n"
        "mail-import = /var/ax25/fbb/mail/mail.in\n"
        "mail-sendmail = ON\n"
        "mail-address = DBFILE@N0BBS.example.org\n");
    EXPECT_EQ(read.problems, Strings{});
    const MailSettings& mail = read.settings.mail;
    // A mail-server line without a database fills servers; one with a database adds to
    // database_names under that database, its name in upper case. Lookups must use the stored
    // case: upper for databases and calls, lower for the addresses that are keys of calls.
    EXPECT_EQ(mail.servers, (Strings{"DBFILE", "QVTEXT"}));
    EXPECT_EQ(mail.database_names.at("WX"), (Strings{"WXDB", "WX@N0BBS.EXAMPLE.ORG"}));
    EXPECT_EQ(mail.trusted.at("TECH"), (Strings{"N0ABC", "N0DEF"}));
    EXPECT_EQ(mail.calls.at("n0abc@example.org"), "N0ABC");
    EXPECT_EQ(mail.default_call, "EMAIL");
    EXPECT_EQ(mail.max_size, 1000u);
    EXPECT_EQ(mail.import_file, "/var/ax25/fbb/mail/mail.in");
    // The words on and off are stored in lower case, so code can compare them directly. A
    // program's path, as in the check below, is kept as written.
    EXPECT_EQ(mail.sendmail, "on");
    EXPECT_EQ(mail.address, "dbfile@n0bbs.example.org");
    EXPECT_EQ(parse_shared_settings("mail-sendmail = /usr/lib/sendmail\n")
                  .settings.mail.sendmail,
              "/usr/lib/sendmail");

    // The size may run from 1 to 16777216, which is 16 * 1024 * 1024, so 20000000 is too large. An
    // extra word before the = is an error for a setting that takes none, and a missing one is an
    // error for a setting that needs it. The messages quote that word in lower case, as "t/x"
    // shows.
    const struct {
        const char* line;
        const char* problem;
    } cases[] = {
        {"mail-server =", "mail-server needs a name to take messages for"},
        {"mail-server T/X = A", "mail-server needs a database name, not \"t/x\""},
        {"mail-trusted = N0ABC",
         "mail-trusted needs the database it trusts for (mail-trusted TECH = N0ABC)"},
        {"mail-call N0ABC = N0ABC",
         "mail-call needs an e-mail address before the = (mail-call n0abc@example.org = "
         "N0ABC)"},
        {"mail-call a@b.org = N0ABC N0DEF",
         "mail-call needs one call sign, not \"N0ABC N0DEF\""},
        {"mail-default-call =", "mail-default-call needs one call sign, not \"\""},
        {"mail-max-size = 0",
         "mail-max-size needs a number of bytes from 1 to 16777216, not \"0\""},
        {"mail-max-size = -5",
         "mail-max-size needs a number of bytes from 1 to 16777216, not \"-5\""},
        {"mail-max-size = 20000000",
         "mail-max-size needs a number of bytes from 1 to 16777216, not \"20000000\""},
        {"mail-import =", "mail-import needs a file"},
        {"mail-sendmail = yes",
         "mail-sendmail takes on, off or a program's full path, not \"yes\""},
        {"mail-address = dbfile", "mail-address needs an e-mail address, not \"dbfile\""},
        {"mail-import TECH = x", "mail-import takes nothing between its name and the ="},
        {"mail-colour = blue", "unknown setting \"mail-colour\""},
    };
    // Each line is parsed alone, so its number is 1, and comparing the whole list also proves that
    // one bad line gives exactly one message.
    for (const auto& c : cases) {
        SharedSettingsRead bad = parse_shared_settings(std::string(c.line) + "\n");
        EXPECT_EQ(bad.problems, Strings{std::string("QUELVAN.SET line 1: ") + c.problem})
            << c.line;
    }
}

TEST(SharedSettings, TheSitesFileFoundInAnyCase) {
    fakes::MemoryFiles files;
    // A site without the file is an ordinary case: nothing is set and no problem is reported.
    EXPECT_FALSE(read_shared_settings(files).settings.charset);
    EXPECT_EQ(read_shared_settings(files).problems, Strings{});
    EXPECT_FALSE(settings_code_page(files));
    files.files["quelvan.set"] = "charset = cp437\r\n";
    EXPECT_EQ(read_shared_settings(files).settings.charset, "CP437");
    // The web view and dbfile list take iconv's name.
    EXPECT_EQ(settings_code_page(files), "CP437");
    // LATIN1 shows the translation, as the setting and the code page have different names for it;
    // CP437 is the same in both.
    files.files["quelvan.set"] = "charset = latin1\r\n";
    EXPECT_EQ(settings_code_page(files), "ISO-8859-1");
    // Not a regular file: as missing, said once.
    files.files.erase("quelvan.set");
    // The regular file had to be erased first, so that the directory is the only thing left under
    // this name in any spelling.
    files.dirs.insert("QUELVAN.SET");
    EXPECT_FALSE(settings_code_page(files));
}

}  // namespace
}  // namespace quelvan::formats
