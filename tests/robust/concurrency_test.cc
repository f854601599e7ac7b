// Fifty users on one site at the same time, each running a script of
// commands through `bbshost command` or a whole `bbshost session`: doors opened and
// closed, searches, listings with paging, reading, MINE. Every reply must be exactly the
// one that the same script gets from a user alone on a site of their own (no reply torn,
// none sent to the wrong user), and afterwards every user's door file and state files
// must be the ones that lone run leaves, so no configuration record is lost. The commands
// per second held are printed.
//
// QUELVAN_CONCURRENCY_USERS and QUELVAN_CONCURRENCY_COMMANDS make the run
// larger (the defaults keep `make test` short).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "robust_site.h"

extern char** environ;

namespace quelvan::test {
namespace {

// Runs bbshost with `args` (after the program name), feeding `input` on
// its standard input, and returns its standard output. The pipes are
// close-on-exec, so that the many programs started side by side hold no
// other's pipe.
std::string run_host(std::vector<std::string> args, const std::string& input,
                     int& status) {
    args.insert(args.begin(), program_path("bbshost"));
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2], in[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) {
        status = -1;
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[0]);
    // The input is a few kilobytes: the pipe takes it whole before the
    // program answers.
    if (spawned == 0 && !input.empty() &&
        ::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        status = -1;
    ::close(in[1]);
    std::string reply;
    if (spawned == 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(out[0], buffer, sizeof buffer)) != 0) {
            if (n > 0)
                reply.append(buffer, static_cast<std::size_t>(n));
        }
        int wait_status = 0;
        while (::waitpid(pid, &wait_status, 0) < 0) {
        }
        status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128;
    } else {
        status = -1;
    }
    ::close(out[0]);
    return reply;
}

// One command of one user: `bbshost command`; its output is the reply.
std::string run_command(const std::string& site, const std::string& call,
                        const std::vector<std::string>& words, int& status) {
    std::vector<std::string> args = {"command", "--site", site, "--call", call};
    args.insert(args.end(), words.begin(), words.end());
    return run_host(args, "", status);
}

// A whole connection of one user: `bbshost session` with every command on
// its standard input, then BYE; the output is the session's transcript.
std::string run_session(const std::string& site, const std::string& call,
                        const std::vector<std::vector<std::string>>& steps, int& status) {
    std::string input;
    for (const auto& words : steps) {
        for (std::size_t i = 0; i < words.size(); ++i)
            input += (i > 0 ? " " : "") + words[i];
        input += "\r\n";
    }
    input += "BYE\r\n";
    return run_host({"session", "--site", site, "--call", call}, input, status);
}

long setting(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atol(value) : fallback;
}

std::string call_of(int user) {
    char call[16];
    std::snprintf(call, sizeof call, "USER%02d", user);
    return call;
}

// The script of user `user`: the same kinds of commands for everyone, with
// words that differ from user to user, so that a reply that reaches the
// wrong user cannot look right.
std::vector<std::vector<std::string>> script(int user, long commands) {
    const std::string n = std::to_string(user % 40);
    const std::string call = "N" + std::to_string(user % 10) + "CALL";
    const std::vector<std::vector<std::string>> cycle = {
        {"DOOR", "GOTO", "TECH"},
        {"WHAT", "TEXT", n},
        {"NEXT"},
        {"LIST", std::to_string(user % 9 + 2)},
        {"MORE", "3"},
        {"MINE", call},
        {"READ", n, std::to_string(100 + user % 20)},
        {"WHAT", user % 2 == 0 ? "ANTENNA" : "TUNER"},
        {"FIND", "NUMBER", std::to_string(user % 3)},
        {"NEXT"},
        {"DOOR", "GOTO", "WX"},
        {"DOOR", "INFO"},
        {"DOOR", "EXIT"},
        {"LIST"},
        {"DOOR", "GOTO", "TECH", "SEARCH" + n},
        {"MORE"},
    };
    std::vector<std::vector<std::string>> steps;
    for (long i = 0; i < commands; ++i)
        steps.push_back(cycle[static_cast<std::size_t>(i) % cycle.size()]);
    return steps;
}

struct UserRun {
    std::vector<std::string> replies;
    std::vector<int> statuses;
};

// The files a user owns at the end.
std::vector<std::string> user_files(const RobustSite& site, const std::string& call) {
    return {site.read("doors/" + call + ".BAT"), site.read(call + ".NXT"),
            site.read(call + ".MOR")};
}

// One user in five is connected for the whole script through a session;
// the others give one `bbshost command` per command.
bool is_session_user(int user, int users) {
    return user > users - users / 5;
}

// Every user's script at once, each in a thread of its own, on the site
// that `site_of` names for the user; the threads start together.
std::vector<UserRun> run_users(int users, long commands,
                               const std::function<std::string(int)>& site_of) {
    std::vector<UserRun> runs(static_cast<std::size_t>(users) + 1);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int user = 1; user <= users; ++user) {
        threads.emplace_back([&, user] {
            const std::string site = site_of(user);
            ++ready;
            while (ready.load() < users)
                std::this_thread::yield();
            if (is_session_user(user, users)) {
                int status = 0;
                std::string transcript =
                    run_session(site, call_of(user), script(user, commands), status);
                runs[user].replies.push_back(mask_clock(transcript));
                runs[user].statuses.push_back(status);
                return;
            }
            for (const auto& words : script(user, commands)) {
                int status = 0;
                std::string reply = run_command(site, call_of(user), words, status);
                runs[user].replies.push_back(mask_clock(reply));
                runs[user].statuses.push_back(status);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    return runs;
}

void make_site(const RobustSite& site) {
    site.write("VORLEN.TXT", crlf({"No door is open: enter DOOR GOTO TECH"}));
}

TEST(Concurrency, FiftyUsersAtOnceGetTheirOwnRepliesAndKeepTheirFiles) {
    const int users = static_cast<int>(setting("QUELVAN_CONCURRENCY_USERS", 50));
    const long commands = setting("QUELVAN_CONCURRENCY_COMMANDS", 32);

    // The ground truth: each user alone on a site of their own, so that
    // nothing another user does can reach them.
    std::vector<std::unique_ptr<RobustSite>> own(static_cast<std::size_t>(users) + 1);
    for (int user = 1; user <= users; ++user) {
        own[user] = std::make_unique<RobustSite>();
        make_site(*own[user]);
    }
    std::vector<UserRun> expected =
        run_users(users, commands, [&](int user) { return own[user]->dir(); });

    // All users at the same time on one site.
    RobustSite shared;
    make_site(shared);
    auto begin = std::chrono::steady_clock::now();
    std::vector<UserRun> got =
        run_users(users, commands, [&](int) { return shared.dir(); });
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    long total = 0;
    for (int user = 1; user <= users; ++user) {
        SCOPED_TRACE(call_of(user));
        auto steps = script(user, commands);
        if (is_session_user(user, users)) {
            // The whole transcript, every reply and prompt in its place.
            total += static_cast<long>(steps.size());
            ASSERT_EQ(got[user].replies.size(), 1u);
            EXPECT_EQ(got[user].statuses[0], 0);
            EXPECT_EQ(got[user].replies[0], expected[user].replies[0]);
        } else {
            ASSERT_EQ(got[user].replies.size(), steps.size());
            for (std::size_t i = 0; i < steps.size(); ++i) {
                ++total;
                EXPECT_EQ(got[user].statuses[i], 0) << "command " << i;
                EXPECT_EQ(got[user].statuses[i], expected[user].statuses[i]);
                EXPECT_EQ(got[user].replies[i], expected[user].replies[i])
                    << "command " << i << ": " << steps[i][0];
            }
        }
        EXPECT_EQ(user_files(shared, call_of(user)),
                  user_files(*own[user], call_of(user)));
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_FALSE(shared.exists("ERROR.LOG")) << shared.read("ERROR.LOG");
    // The script does reach the database: doors open, texts are read,
    // listings page on.
    std::string all;
    for (const auto& reply : got[1].replies)
        all += reply;
    for (const char* part :
         {"The TECH database door has been opened by USER01", "End of file TECH.001",
          "To obtain older listings enter MORE", "found the following",
          "No door is open: enter DOOR GOTO TECH"})
        EXPECT_NE(all.find(part), std::string::npos) << part;
    std::printf(
        "concurrency: %d users, %ld commands in %.2f s, %.0f commands per second "
        "held\n",
        users, total, seconds, total / seconds);
}

}  // namespace
}  // namespace quelvan::test
