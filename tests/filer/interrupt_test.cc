// A run stopped by a failing file operation at any step leaves a database
// the server can trust: every index line names the very text it
// describes, the newest-number file names an entry, and no temporary file
// is left. Each step of add and import is made to fail in turn, in this
// process, on a site in memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "fakes/faulty_files.h"
#include "filer/check.h"
#include "filer/database.h"
#include "filer/memory_site.h"

namespace quelvan::test {
namespace {

std::string tag(int number) {
    char text[8];
    std::snprintf(text, sizeof text, ".%03d", number);
    return text;
}

// A database of capacity 200 whose newest file is 198, holding the files
// on both sides of the wrap: the next texts replace the oldest.
void fill_ring(const MemoryFilerSite& site) {
    std::vector<std::string> index[2];
    index[0].resize(5);
    index[1].resize(100);
    for (int n : {0, 1, 2, 3, 4, 195, 196, 197, 198, 199}) {
        std::string subject = "Old " + std::to_string(n);
        index[n / 100][n % 100] = filed_line(tag(n), "N0OLD", subject);
        site.dir.write("tech/TECH" + tag(n), crlf({subject}));
    }
    site.dir.write("tech/TECH0.IDX", crlf(index[0]));
    site.dir.write("tech/TECH1.IDX", crlf(index[1]));
    site.dir.write("LASTTECH", "198\r\n");
}

// Every non-empty index line stands at its place and its data file holds
// the text of its subject (each text here is its subject alone); the
// newest number names such a line.
void expect_trustworthy(const MemoryFilerSite& site) {
    for (int digit = 0; digit < 2; ++digit) {
        auto lines = FileSystem::split_lines(
            site.dir.read("tech/TECH" + std::to_string(digit) + ".IDX"));
        ASSERT_LE(lines.size(), 100u);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (lines[k].empty())
                continue;
            int number = digit * 100 + static_cast<int>(k);
            ASSERT_EQ(lines[k].substr(0, 4), tag(number));
            std::string subject = lines[k].substr(22);
            EXPECT_EQ(site.dir.read("tech/TECH" + tag(number)), crlf({subject}))
                << lines[k];
        }
    }
    int newest = std::stoi(site.dir.read("LASTTECH"));
    std::string index =
        site.dir.read("tech/TECH" + std::to_string(newest / 100) + ".IDX");
    auto lines = FileSystem::split_lines(index);
    ASSERT_GT(lines.size(), static_cast<std::size_t>(newest % 100));
    EXPECT_EQ(lines[newest % 100].substr(0, 4), tag(newest));
    for (const auto& dir : {std::string(""), std::string("tech")}) {
        for (const auto& name : site.dir.list(dir))
            EXPECT_NE(name[0], '.') << "left behind: " << name;
    }
}

struct Outcome {
    int status;
    bool fired;
    long operations;
};

// Runs dbfile in the site on a file system whose `fail_at`th operation
// fails with a full disk (0: none fails).
Outcome run_failing_at(MemoryFilerSite& site, long fail_at,
                       const std::vector<std::string>& args, const std::string& input) {
    fakes::FaultyFileSystem faulty(site.disk(), fail_at, ENOSPC);
    RunResult run = run_filer_in_process(args, faulty, typed(input));
    if (faulty.fired()) {
        EXPECT_NE(run.err.find("Disk full (error 61)"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    return {run.status, faulty.fired(), faulty.operations()};
}

std::unique_ptr<MemoryFilerSite> make_site() {
    auto site = std::make_unique<MemoryFilerSite>("200");
    fill_ring(*site);
    site->dir.write("in/a", "New A\r\n");
    site->dir.write("in/b", "New B\r\n");
    site->dir.write("in/c", "New C\r\n");
    return site;
}

// The texts are filed as numbers 199, 000, 001..., over the oldest.
void expect_complete(MemoryFilerSite& site,
                     const std::vector<std::string>& new_subjects) {
    for (std::size_t i = 0; i < new_subjects.size(); ++i) {
        int number = (199 + static_cast<int>(i)) % 200;
        auto lines = FileSystem::split_lines(
            site.dir.read("tech/TECH" + std::to_string(number / 100) + ".IDX"));
        EXPECT_EQ(lines[number % 100], filed_line(tag(number), "N0NEW", new_subjects[i]));
    }
    filer::Target target;
    ASSERT_EQ(filer::open_database(site.disk(), "TECH", target), "");
    EXPECT_TRUE(filer::check_database(site.disk(), target).faults.empty());
}

void every_step_fails_in_turn(const std::vector<std::string>& args,
                              const std::string& input,
                              const std::vector<std::string>& new_subjects) {
    long operations = 0;
    {
        std::unique_ptr<MemoryFilerSite> site = make_site();
        Outcome whole = run_failing_at(*site, 0, args, input);
        ASSERT_EQ(whole.status, 0);
        expect_complete(*site, new_subjects);
        operations = whole.operations;
    }
    int failures = 0;
    for (long fail_at = 1; fail_at <= operations; ++fail_at) {
        SCOPED_TRACE("failing operation " + std::to_string(fail_at));
        std::unique_ptr<MemoryFilerSite> site = make_site();
        Outcome outcome = run_failing_at(*site, fail_at, args, input);
        expect_trustworthy(*site);
        if (outcome.fired) {
            EXPECT_EQ(outcome.status, 1);
            ++failures;
        } else {
            // A directory search counts but never fails: the run went through.
            EXPECT_EQ(outcome.status, 0);
            expect_complete(*site, new_subjects);
        }
    }
    // Reads, writes, closes and renames: far more steps than files.
    EXPECT_GT(failures, static_cast<int>(2 * new_subjects.size()));
}

TEST(Interrupt, AddOverTheOldestText) {
    every_step_fails_in_turn({"add", "TECH", "--from", "N0NEW", "--subject", "New"},
                             "New\r\n", {"New"});
}

TEST(Interrupt, ImportAcrossIndexFilesOverTheOldestTexts) {
    every_step_fails_in_turn({"import", "TECH", "in", "--from", "N0NEW"}, "",
                             {"New A", "New B", "New C"});
}

}  // namespace
}  // namespace quelvan::test
