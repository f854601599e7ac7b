// A site made the way a sysop makes one: dbfile init, then dbfile create,
// with no file written by hand; and ways of running the programs on it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/site_dir.h"

namespace quelvan::test {

class SysopSite {
  public:
    SysopSite() {
        RunResult run = run_program(program_path("dbfile"),
                                    {"init", "site", "--name", "N0BBS"}, top.path());
        EXPECT_EQ(run.status, 0) << run.err;
        site = top.file("site");
    }

    RunResult dbfile(const std::vector<std::string>& args,
                     std::string_view input = "") const {
        return run_program(program_path("dbfile"), args, site, input);
    }

    RunResult create(const std::string& name, const std::string& description) const {
        return dbfile({"create", name, "--description", description});
    }

    RunResult add(const std::string& db, const std::string& subject,
                  std::string_view text) const {
        return dbfile({"add", db, "--from", "N0ABC", "--subject", subject}, text);
    }

    // One command of the user N0CALL through bbshost, as a node would give
    // it; the reply as the user sees it.
    RunResult command(const std::vector<std::string>& words) const {
        std::vector<std::string> args = {"command", "--site", site, "--call",
                                         "N0CALL",  "--eol",  "lf"};
        args.insert(args.end(), words.begin(), words.end());
        return run_program(program_path("bbshost"), args, site);
    }

    std::string read(std::string_view name) const {
        return top.read("site/" + std::string(name));
    }
    void write(std::string_view name, std::string_view bytes) const {
        top.write("site/" + std::string(name), bytes);
    }
    bool exists(std::string_view name) const {
        return top.exists("site/" + std::string(name));
    }

    TempDir top;
    std::string site;
};

}  // namespace quelvan::test
