// The files of the texts that wait for the sysop's say: their names, their
// bytes and the file read back, and the folder's numbers in order.
#include "formats/pending_texts.h"

#include <gtest/gtest.h>

#include "fakes/memory_files.h"

namespace quelvan::formats {
namespace {

// The number is padded to five digits and a longer one keeps all its digits. Reading back takes
// the ending in either case, but otherwise only a name that pending_file_name could have made, so
// one number never has two file names.
TEST(PendingTexts, NamesAndNumbers) {
    EXPECT_EQ(pending_file_name(3), "00003.MSG");
    EXPECT_EQ(pending_file_name(123456), "123456.MSG");
    EXPECT_EQ(pending_file_number("00003.MSG"), 3);
    EXPECT_EQ(pending_file_number("00003.msg"), 3);
    EXPECT_EQ(pending_file_number("123456.MSG"), 123456);
    // Refused here are too few digits, number 0, a needless sixth digit, another ending, a letter
    // among the digits and names with no number at all.
    for (const char* other : {"3.MSG", "0003.MSG", "00000.MSG", "000003.MSG", "00003.TXT",
                              "0000a.MSG", "PENDING.LCK", ".MSG"})
        EXPECT_FALSE(pending_file_number(other)) << other;
}

TEST(PendingTexts, AFileReadsBackAsItWasWritten) {
    PendingText text;
    text.number = 7;
    text.time = "2024-05-17 14:03:09";
    text.via = kViaMail;
    text.call = "N0XYZ";
    text.answer_to = "stranger@example.org";
    text.server = "DBFILE@N0BBS.EXAMPLE.ORG";
    text.database = "TECH";
    // A header takes one line, so the line break is written as a blank and the subject comes back
    // as "Two lines", not as it was set.
    text.subject = "Two\nlines";
    text.title = "TECH: Two lines";
    text.message_id = "<m1@example.org>";
    text.notes = {"N0XYZ is not trusted for TECH", "The subject was cut."};
    // The first empty line of the file ends the headers. The text after it keeps its own empty
    // line, its CR LF ends and a line that looks like a header.
    text.text = "First\r\n\r\nFrom: not a header\r\n";
    const std::string bytes = pending_bytes(text);
    EXPECT_EQ(bytes,
              "Number: 7\nTime: 2024-05-17 14:03:09\nVia: mail\nFrom: N0XYZ\n"
              "Answer-To: stranger@example.org\nServer: DBFILE@N0BBS.EXAMPLE.ORG\n"
              "Database: TECH\nSubject: Two lines\nTitle: TECH: Two lines\n"
              "Message-Id: <m1@example.org>\nNote: N0XYZ is not trusted for TECH\n"
              "Note: The subject was cut.\n\nFirst\r\n\r\nFrom: not a header\r\n");
    std::optional<PendingText> back = parse_pending(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->number, 7);
    EXPECT_EQ(back->answer_to, "stranger@example.org");
    EXPECT_EQ(back->subject, "Two lines");
    EXPECT_EQ(back->notes, text.notes);
    EXPECT_EQ(back->text, text.text);
    // In turn: nothing at all, no empty line after the headers, a number that is none, no Number
    // header, and a header line without a colon.
    for (const char* other : {"", "Number: 7\n", "Number: x\n\ntext", "Time: now\n\ntext",
                              "no header\n\ntext"})
        EXPECT_FALSE(parse_pending(other)) << other;
}

TEST(PendingTexts, TheFolderIsMadeAndItsNumbersComeInOrder) {
    fakes::MemoryFiles files;
    EXPECT_TRUE(pending_numbers(files).empty());
    PendingText text;
    text.text = "t\r\n";
    for (int number : {12, 3, 100000}) {
        text.number = number;
        write_pending(files, text);
    }
    files.files["pending/NOTES.TXT"] = "mine";
    // pending_numbers goes by the name alone and lists 9, while read_pending must also parse the
    // bytes and gives nothing for it. A caller that walks the numbers has to expect that.
    files.files["pending/00009.MSG"] = "not a waiting text";
    EXPECT_EQ(pending_numbers(files), (std::vector<int>{3, 9, 12, 100000}));
    ASSERT_TRUE(read_pending(files, 12));
    EXPECT_EQ(read_pending(files, 12)->text, "t\r\n");
    EXPECT_FALSE(read_pending(files, 9));
    EXPECT_FALSE(read_pending(files, 4));
    // A file whose number is another's is not that text.
    files.files["pending/00004.MSG"] = files.files["pending/00003.MSG"];
    EXPECT_FALSE(read_pending(files, 4));
}

}  // namespace
}  // namespace quelvan::formats
