// A site in memory for the tests of dbfile mail, pending, accept and
// reject: made by dbfile init, with the databases TECH and WX, and the
// mail settings of QUELVAN.SET that say who is trusted; FBB's folder
// stands beside it (../fbb/), with its import file mail.in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "filer/memory_site.h"

namespace quelvan::test {

inline const char* const kMailSettings =
    "charset = CP437\n"
    "mail-server = DBFILE\n"
    "mail-server WX = WXDB wx@n0bbs.example.org\n"
    "mail-trusted TECH = N0ABC\n"
    "mail-trusted WX = N0WX\n"
    "mail-call n0abc@example.org = N0ABC\n"
    "mail-call stranger@example.org = N0XYZ\n"
    "mail-max-size = 2000\n"
    "mail-import = ../fbb/mail.in\n"
    "mail-address = dbfile@n0bbs.example.org\n";

class MailSite : public MemorySysopSite {
  public:
    explicit MailSite(std::string_view settings = kMailSettings) {
        EXPECT_EQ(create("TECH", "Technical notes").status, 0);
        EXPECT_EQ(create("WX", "Weather reports").status, 0);
        write("QUELVAN.SET", settings);
        disk().dirs.insert("fbb");
    }

    // FBB's file for a server: the command line, the title, the text
    // (lines ending CR LF, as FBB writes them) and /EX.
    static std::string fbb_file(const std::string& to, const std::string& from,
                                const std::string& title,
                                const std::vector<std::string>& lines) {
        std::string bytes = "SP " + to + " < " + from + "\n" + title + "\n";
        for (const auto& line : lines)
            bytes += line + "\r\n";
        return bytes + "\n/EX\n";
    }

    // dbfile mail --fbb on the message, as FBB runs the server.
    RunResult fbb(const std::string& bytes) {
        top.write("fbb/l_serv01.in", bytes);
        return dbfile({"mail", "--fbb", "../fbb/l_serv01.in"});
    }
    RunResult fbb(const std::string& from, const std::string& title,
                  const std::vector<std::string>& lines) {
        return fbb(fbb_file("DBFILE", from, title, lines));
    }
    // dbfile mail on an e-mail.
    RunResult mail(std::string_view bytes) { return dbfile({"mail"}, bytes); }

    // What FBB's import file holds, and it taken away as FBB does.
    std::string imported() {
        std::string bytes = top.exists("fbb/mail.in") ? top.read("fbb/mail.in") : "";
        disk().files.erase("fbb/mail.in");
        return bytes;
    }
};

}  // namespace quelvan::test
