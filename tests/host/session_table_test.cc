// A table of sessions: what the replies invite the user to type leads
// where they say (the same transcript as the command spelt out), and a
// folder that is no site is refused at once, with one line for the user,
// the reason on the log and nothing written there. In this process on a
// site in memory.
#include <gtest/gtest.h>

#include "host_in_process.h"
#include "host_site.h"

namespace quelvan::test {
namespace {

using namespace host_site;
using Lines = std::vector<std::string>;

struct SessionRow {
    const char* name;
    bool door_open;       // N0CALL has TECH open before the session
    const char* missing;  // a configuration file taken away, or ""
    bool call_given;      // --call N0CALL; else the first line is the callsign
    const char* typed;
    // The commands spelt out as the replies mean them: the session must
    // give the same transcript. "" for a row that gives `out` exactly.
    const char* spelled;
    const char* shows;  // a line the transcript must hold
    const char* out;
    Lines log;  // for rows that give `out`
    int status;
};

std::ostream& operator<<(std::ostream& out, const SessionRow& row) {
    return out << row.name;
}

const char* const refused_line =
    "*** The databases cannot be reached here; the sysop has been told.\r\n";

class SessionTable : public ::testing::TestWithParam<SessionRow> {
  protected:
    static void prepare(HostSite& site, const SessionRow& row) {
        if (row.door_open)
            site.door_command("N0CALL", "GOTO TECH");
        if (*row.missing != '\0')
            site.remove(row.missing);
    }
    static RunResult run(HostSite& site, const SessionRow& row, const char* input) {
        std::vector<std::string> extra;
        if (row.call_given)
            extra = {"--call", "N0CALL"};
        return session(site, input, extra);
    }
};

TEST_P(SessionTable, Runs) {
    const SessionRow& row = GetParam();
    HostSite site;
    prepare(site, row);
    Lines before = site.list();
    RunResult typed = run(site, row, row.typed);
    EXPECT_EQ(typed.status, row.status) << typed.err;
    if (*row.spelled != '\0') {
        HostSite twin;
        prepare(twin, row);
        RunResult spelled = run(twin, row, row.spelled);
        EXPECT_EQ(mask_clock(typed.out), mask_clock(spelled.out));
        EXPECT_EQ(typed.out.find("What?"), std::string::npos) << typed.out;
        EXPECT_NE(typed.out.find(std::string(row.shows) + "\r\n"), std::string::npos)
            << typed.out;
        EXPECT_EQ(log_events(typed.err), quiet_session("N0CALL"));
    } else {
        EXPECT_EQ(typed.out, row.out);
        EXPECT_EQ(log_events(typed.err), row.log);
        // Nothing left behind: no lock file, no reply, no door file.
        EXPECT_EQ(site.list(), before);
        EXPECT_EQ(site.list("doors"), Lines{});
    }
}

const char* const not_a_site_log =
    "bbshost: session refused: /site (from --site) is not a site: ";

INSTANTIATE_TEST_SUITE_P(
    Rows, SessionTable,
    ::testing::Values(
        // "enter GOTO one of the following database names"
        SessionRow{"goto_after_a_bad_goto",
                   false,
                   "",
                   true,
                   "DOOR GOTO XX\rGOTO TECH\rHELP\rBYE\r",
                   "DOOR GOTO XX\rDOOR GOTO TECH\rHELP\rBYE\r",
                   "The TECH database door has been opened by N0CALL   ( 1    times)",
                   "",
                   {},
                   0},
        SessionRow{"goto_from_a_database",
                   true,
                   "",
                   true,
                   "goto tech\rBYE\r",
                   "DOOR goto tech\rBYE\r",
                   "The TECH database door has been opened by N0CALL   ( 2    times)",
                   "",
                   {},
                   0},
        // "DOOR EXIT close this database", typed at TECH>
        SessionRow{"exit_at_the_prompt",
                   true,
                   "",
                   true,
                   "EXIT\rHELP\rBYE\r",
                   "DOOR EXIT\rHELP\rBYE\r",
                   "The TECH database door has been closed",
                   "",
                   {},
                   0},
        SessionRow{"exit_with_the_database_name",
                   true,
                   "",
                   true,
                   "TECH EXIT\rBYE\r",
                   "DOOR EXIT\rBYE\r",
                   "The TECH database door has been closed",
                   "",
                   {},
                   0},
        // "Enter DOOR I to see them": I alone with no database open...
        SessionRow{"i_without_a_database",
                   false,
                   "",
                   true,
                   "I\rBYE\r",
                   "DOOR I\rBYE\r",
                   "Databases available through Vorlen are:",
                   "",
                   {},
                   0},
        // ... and the server's INFO in one.
        SessionRow{"i_in_a_database",
                   true,
                   "",
                   true,
                   "I\rBYE\r",
                   "INFO\rBYE\r",
                   "TECH 73 de N0BBS",
                   "",
                   {},
                   0},
        // "Enter NEXT to obtain TECH.003"
        SessionRow{"read_the_text_next_names",
                   true,
                   "",
                   true,
                   "WHAT ANTENNA\rNEXT\rREAD TECH.003\rBYE\r",
                   "WHAT ANTENNA\rNEXT\rREAD 3\rBYE\r",
                   "Dipole text",
                   "",
                   {},
                   0},
        SessionRow{"read_several_text_names",
                   true,
                   "",
                   true,
                   "READ TECH.002 tech.001\rBYE\r",
                   "READ 002 001\rBYE\r",
                   "Tuner text",
                   "",
                   {},
                   0},
        // "To read all the above files enter ALL at this time"
        SessionRow{"all_after_a_search",
                   true,
                   "",
                   true,
                   "WHAT ANTENNA\rALL\rBYE\r",
                   "WHAT ANTENNA\rREAD ALL\rBYE\r",
                   "Dipole text",
                   "",
                   {},
                   0},
        // A folder that is no site: refused before the greeting.
        SessionRow{"no_server_configuration",
                   false,
                   "QUELVAN.CFG",
                   true,
                   "HELP\rBYE\r",
                   "",
                   "",
                   refused_line,
                   {std::string("N0CALL ") + not_a_site_log +
                    "QUELVAN.CFG is missing (dbfile init makes a new site)"},
                   125},
        SessionRow{"no_door_manager_configuration",
                   false,
                   "VORLEN.CFG",
                   true,
                   "HELP\rBYE\r",
                   "",
                   "",
                   refused_line,
                   {std::string("N0CALL ") + not_a_site_log +
                    "VORLEN.CFG is missing (dbfile init makes a new site)"},
                   125},
        // Before the callsign is read: the user's lines are never looked at.
        SessionRow{"no_site_before_the_callsign",
                   false,
                   "QUELVAN.CFG",
                   false,
                   "N0CALL\rHELP\r",
                   "",
                   "",
                   refused_line,
                   {std::string("- ") + not_a_site_log +
                    "QUELVAN.CFG is missing (dbfile init makes a new site)"},
                   125}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelvan::test
