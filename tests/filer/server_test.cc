// Texts filed with dbfile, asked for through quelvan: found by WHAT and
// FROM, read by READ, listed newest first by LIST.
#include <gtest/gtest.h>

#include "filer/filer_site.h"

namespace quelvan::test {
namespace {

class Filed : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(site.add("TECH", "G4ABC", "Dipole for 40 m", "Twenty metres a side.\n")
                      .status,
                  0);
        ASSERT_EQ(site.add("TECH", "n0call", "Antenna notes, first half",
                           "Cut the radials\nto 5.1 m.\n")
                      .status,
                  0);
        RunResult check = site.dbfile({"check", "TECH"});
        ASSERT_EQ(check.status, 0) << check.out;
    }

    static bool has_line(const std::string& reply, const std::string& line) {
        return reply.find("\r\n" + line + "\r\n") != std::string::npos ||
               reply.rfind(line + "\r\n", 0) == 0;
    }

    FilerSite site;
    const std::string dipole = "0      G4ABC,         Dipole for 40 m";
    const std::string notes = "1      N0CALL,        Antenna notes, first half";
};

TEST_F(Filed, WhatFindsItBySubject) {
    std::string reply = site.ask("WHAT ANTENNA NOTES");
    EXPECT_EQ(
        reply,
        crlf({"A search of the selected TECH data at GB7XYZ on MM-DD-YYYY at HH:MM:SS",
              "for { ANTENNA NOTES } found the following ", "",
              "File   From           Subject", notes, "",
              "To read all the above files enter ALL at this time",
              "To read the Next ( or first ) file enter NEXT at this time",
              "To read individual files enter READ  Num Num Num Num Num ",
              "Num is the left most number seen above, enter from 1 up to 5 at a time",
              ""}));
    EXPECT_EQ(site.dir.read("USER1.NXT"), crlf({"USER1", "TECH", ".001"}));
}

TEST_F(Filed, FromFindsItByCallSign) {
    std::string reply = site.ask("FROM N0CALL");
    EXPECT_TRUE(has_line(reply, notes)) << reply;
    EXPECT_FALSE(has_line(reply, dipole)) << reply;
    reply = site.ask("FROM G4ABC");
    EXPECT_TRUE(has_line(reply, dipole)) << reply;
    EXPECT_FALSE(has_line(reply, notes)) << reply;
}

TEST_F(Filed, ReadShowsItsText) {
    std::string reply = site.ask("READ 1");
    EXPECT_EQ(reply, crlf({"Cut the radials", "to 5.1 m.", "",
                           "============== End of file TECH.001 ==============", ""}));
}

TEST_F(Filed, ListShowsTheNewestFirst) {
    std::string reply = site.ask("LIST 5");
    EXPECT_EQ(reply, crlf({notes, dipole, "No more listings are available"}));
    EXPECT_EQ(site.dir.read("USER1.NXT"), crlf({"USER1", "TECH", ".001", ".000"}));
}

// After the ring wraps, the newest text is file 000 and LIST still starts
// there and goes on with the files of the top block.
TEST(FiledRing, ListAfterTheWrapStartsAtTheNewest) {
    FilerSite site("200");
    site.dir.write("LASTTECH", "197\r\n");
    for (int i = 0; i < 4; ++i)
        site.dir.write("in/t" + std::to_string(i), "Report " + std::to_string(i) + "\n");
    ASSERT_EQ(site.dbfile({"import", "TECH", "in", "--from", "N0WX"}).status, 0);
    std::string reply = site.ask("LIST 4");
    EXPECT_EQ(reply,
              crlf({"1      N0WX,          Report 3", "0      N0WX,          Report 2",
                    "199    N0WX,          Report 1", "198    N0WX,          Report 0",
                    "To obtain older listings enter MORE at this time"}));
}

}  // namespace
}  // namespace quelvan::test
