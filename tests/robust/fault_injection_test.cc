// Injected file-system failures, the Nth operation of a run for every N in
// turn until the run gets through, for ENOSPC, EIO and EACCES, and a disk
// that stays full once it is full. After each failure the door file and the
// listing state file are each the whole old file or the whole new one; the
// read state file is one of those or a whole list that the failed run had
// begun (its owner lines and the first entries of the new list, which the
// closing of all files completes); no temporary file is left; ERROR.LOG
// holds one whole record with the error's number, or nothing when a
// command's own trap answered; and the next ordinary command works and
// finds every configuration record of the user.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/execution_error.h"
#include "common/posix_files.h"
#include "fakes/faulty_files.h"
#include "robust_site.h"
#include "support/test_names.h"

namespace quelvan::test {
namespace {

namespace fs = std::filesystem;

struct Command {
    const char* program;
    const char* request;
};

const Command kCommands[] = {
    {"vorlen", "@U <U> *GOTO TECH TUNER"},
    {"vorlen", "@U <U> *GOTO WX"},
    {"vorlen", "@U <U> *EXIT"},
    {"quelvan", "!TECH @U <U> *MINE TUNER"},
    {"quelvan", "!TECH @U <U> *LIST 5"},
    {"quelvan", "!TECH @U <U> *MORE 4"},
    {"quelvan", "!TECH @U <U> *NEXT"},
    {"quelvan", "!TECH @U <U> *WHAT TUNER"},
    {"quelvan", "!TECH @U <U> *FIND NUMBER 1"},
};

struct Fault {
    int errno_value;
    int number;  // the error number ERROR.LOG must name
    const char* name;
};

const Fault kFaults[] = {
    {ENOSPC, 61, "ENOSPC"},
    {EIO, 57, "EIO"},
    {EACCES, 70, "EACCES"},
};

const char* const kStateFiles[] = {"doors/U.BAT", "U.MOR", "U.NXT"};

using Contents = std::map<std::string, std::optional<std::string>>;

Contents state_of(const std::string& dir) {
    Contents contents;
    for (const char* name : kStateFiles) {
        std::string path = dir + "/" + name;
        contents[name] = fs::exists(path) ? std::optional(slurp(path)) : std::nullopt;
    }
    return contents;
}

int run_here(const std::string& dir, const Command& command, FileSystem& files) {
    ScopedCurrentDir here(dir);
    return run_in_process(program_named(command.program), command.request, files).status;
}

int run_clean(const std::string& dir, const Command& command) {
    auto files = make_posix_file_system();
    return run_here(dir, command, *files);
}

// The user has opened WX and then TECH with a search word, listed five
// entries (listing state, marker in the door file) and searched (read
// list).
void prepare(const RobustSite& site) {
    for (const Command& step : {Command{"vorlen", "@U <U> *GOTO WX"},
                                Command{"vorlen", "@U <U> *GOTO TECH ANTENNA"},
                                Command{"quelvan", "!TECH @U <U> *LIST 5"},
                                Command{"quelvan", "!TECH @U <U> *WHAT ANTENNA"}}) {
        ASSERT_EQ(run_clean(site.dir(), step), 0) << step.request;
    }
    ASSERT_TRUE(site.exists("U.MOR"));
    ASSERT_TRUE(site.exists("U.NXT"));
}

void copy_site(const std::string& from, const std::string& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// Puts a copy of the site back as it was, cheaply: a run writes only in the
// site directory and the door directory, so those files are written back
// and any file a run added there is removed; the database is never written.
class SiteRestorer {
  public:
    explicit SiteRestorer(const std::string& base) {
        for (const char* sub : {"", "doors/"}) {
            for (const auto& entry : fs::directory_iterator(base + "/" + sub)) {
                if (entry.is_regular_file())
                    files_[sub + entry.path().filename().string()] =
                        slurp(entry.path().string());
            }
        }
    }

    void restore(const std::string& dir) const {
        for (const char* sub : {"", "doors/"}) {
            for (const auto& entry : fs::directory_iterator(dir + "/" + sub)) {
                std::string name = sub + entry.path().filename().string();
                if (entry.is_regular_file() && files_.count(name) == 0)
                    fs::remove(entry.path());
            }
        }
        for (const auto& [name, bytes] : files_) {
            std::FILE* out = std::fopen((dir + "/" + name).c_str(), "wb");
            ASSERT_NE(out, nullptr) << name;
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
    }

  private:
    std::map<std::string, std::string> files_;
};

// A read list that a failed run began: the owner lines and a prefix of the
// new list's entries, each line whole.
bool is_begun_list(const std::string& text, const std::optional<std::string>& whole) {
    if (!whole || text.size() > whole->size() ||
        whole->compare(0, text.size(), text) != 0)
        return false;
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0 &&
           text.rfind("U\r\nTECH\r\n", 0) == 0;
}

std::string shown(const std::optional<std::string>& text) {
    return text ? "\"" + text->substr(0, 300) + "\"" : "(absent)";
}

void expect_whole_record(const std::string& log, const Command& command, int number) {
    auto lines = FileSystem::split_lines(log);
    std::string program = command.program == std::string("vorlen") ? "Vorlen" : "Quelvan";
    // Three lines when the failure came before the run opened any file.
    ASSERT_TRUE(lines.size() == 3 || lines.size() == 4) << log;
    EXPECT_EQ(lines[0],
              "*** " + program + " *** Execution error # " + std::to_string(number));
    EXPECT_EQ(lines[1], std::string(error_message(number)));
    if (lines.size() == 4) {
        EXPECT_EQ(lines[2].rfind("Last file opened ", 0), 0u) << lines[2];
        EXPECT_GT(lines[2].size(), std::string("Last file opened ").size());
    }
    EXPECT_EQ(lines.back(), std::string(66, '-'));
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

void expect_no_temporary_files(const std::string& dir) {
    for (const char* sub : {"", "/doors"}) {
        for (const auto& entry : fs::directory_iterator(dir + sub)) {
            std::string name = entry.path().filename().string();
            EXPECT_NE(name[0], '.') << "left behind: " << name;
        }
    }
}

struct Tally {
    long runs = 0;
    long faults = 0;
    long logged = 0;
    long trapped = 0;
};

Tally g_tally;

class FaultInjection : public ::testing::TestWithParam<Command> {};

TEST_P(FaultInjection, EveryFailureLeavesWholeFilesAndTheNextCommandWorks) {
    const Command& command = GetParam();
    RobustSite base;
    prepare(base);
    const Contents old_state = state_of(base.dir());

    TempDir work;
    const std::string dir = work.file("site");
    copy_site(base.dir(), dir);
    const SiteRestorer restorer(base.dir());
    ASSERT_EQ(run_clean(dir, command), 0);
    const Contents new_state = state_of(dir);
    EXPECT_NE(old_state, new_state) << "the command changes no file";

    struct Mode {
        Fault fault;
        bool sticky;
    };
    std::vector<Mode> modes;
    for (const Fault& fault : kFaults)
        modes.push_back({fault, false});
    modes.push_back({kFaults[0], true});  // the disk stays full

    for (const Mode& mode : modes) {
        for (long fail_at = 1;; ++fail_at) {
            SCOPED_TRACE(std::string(mode.fault.name) + (mode.sticky ? " sticky" : "") +
                         " at operation " + std::to_string(fail_at));
            restorer.restore(dir);
            auto real = make_posix_file_system();
            fakes::FaultyFileSystem faulty(*real, fail_at, mode.fault.errno_value,
                                           mode.sticky);
            const int status = run_here(dir, command, faulty);
            ++g_tally.runs;
            if (!faulty.fired()) {
                // Directory searches count as operations but never fail;
                // past the last operation the run got through.
                EXPECT_EQ(status, 0);
                EXPECT_EQ(state_of(dir), new_state);
                if (fail_at > faulty.operations())
                    break;
                continue;
            }
            ++g_tally.faults;
            ASSERT_LT(fail_at, 1000) << "the run never gets through";
            EXPECT_TRUE(status == 0 || status == 1) << status;

            // Each file whole, old or new.
            const Contents now = state_of(dir);
            for (const char* name : kStateFiles) {
                const auto& file = now.at(name);
                bool whole = file == old_state.at(name) || file == new_state.at(name) ||
                             (std::string(name) == "U.NXT" && file &&
                              is_begun_list(*file, new_state.at(name)));
                EXPECT_TRUE(whole)
                    << name << " is " << shown(file) << "\nold "
                    << shown(old_state.at(name)) << "\nnew " << shown(new_state.at(name));
            }
            expect_no_temporary_files(dir);

            const bool logged = fs::exists(dir + "/ERROR.LOG");
            if (status == 1) {
                ++g_tally.logged;
                if (logged) {
                    expect_whole_record(slurp(dir + "/ERROR.LOG"), command,
                                        mode.fault.number);
                } else {
                    // Only a disk that stays full can refuse the log too.
                    EXPECT_TRUE(mode.sticky) << "no ERROR.LOG record";
                }
            } else {
                ++g_tally.trapped;
                EXPECT_FALSE(logged) << slurp(dir + "/ERROR.LOG");
            }

            // The next ordinary command works, and the user's records are
            // all there.
            const std::string log_before = slurp(dir + "/ERROR.LOG");
            EXPECT_EQ(run_clean(dir, command), 0);
            EXPECT_EQ(slurp(dir + "/ERROR.LOG"), log_before);
            auto door = FileSystem::split_lines(slurp(dir + "/doors/U.BAT"));
            bool tech = false, wx = false;
            for (const auto& line : door) {
                tech = tech || line.rfind("TECH ", 0) == 0;
                wx = wx || line.rfind("WX   ", 0) == 0;
            }
            EXPECT_TRUE(tech && wx) << slurp(dir + "/doors/U.BAT");
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

std::string command_name(const ::testing::TestParamInfo<Command>& info) {
    const std::string request = info.param.request;
    return std::string(info.param.program) + "_" +
           name_of_command(request.substr(request.find('*') + 1));
}

INSTANTIATE_TEST_SUITE_P(Commands, FaultInjection, ::testing::ValuesIn(kCommands),
                         command_name);

// The figures of the whole run, for the report of a CI log.
class TallyPrinter : public ::testing::Environment {
  public:
    void TearDown() override {
        if (g_tally.runs == 0)
            return;
        std::printf(
            "fault injection: %ld runs, %ld faults injected, %ld logged, %ld "
            "answered by a command's own trap\n",
            g_tally.runs, g_tally.faults, g_tally.logged, g_tally.trapped);
    }
};

const auto* const kPrinter = ::testing::AddGlobalTestEnvironment(new TallyPrinter);

}  // namespace
}  // namespace quelvan::test
