// The console program with feed addresses against the local feed server (started around this
// program by feed_server.py): one row per way a download goes, each checked for its exit code
// and message, the event file, the requests the server saw, and the password nowhere printed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/EventFiles.h"
#include "support/FeedServer.h"
#include "support/TempFolder.h"

namespace {

// The password the server accepts (feed_server.py), which must never be printed.
const std::string kPassword = "s3cret-Pa55";

struct SRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Quoted(const std::string& arg) {
    std::string text = "'";
    for (const char c : arg) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::string ReadText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = CTempFolder::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The program in a folder of its own, with its settings in config/.
class CProgram {
public:
    CProgram() { CTempFolder::WriteBytes(EventFile(), CEventFiles::Empty()); }

    std::string EventFile() const { return m_folder.File("cal.dat"); }
    std::string File(const std::string& name) const { return m_folder.File(name); }

    // Starts the program; its output goes to out.txt and err.txt.
    pid_t Start(const std::vector<std::string>& args) const {
        std::string command = "cd " + Quoted(m_folder.GetPath()) +
                              " && XDG_CONFIG_HOME=" + Quoted(m_folder.File("config")) + " exec " +
                              Quoted(ZF_CONSOLE_PROGRAM);
        for (const std::string& arg : args) command += " " + Quoted(arg);
        command += " >out.txt 2>err.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    SRun Finish(pid_t pid) const {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                ReadText(File("out.txt")), ReadText(File("err.txt"))};
    }
    SRun Run(const std::vector<std::string>& args) const { return Finish(Start(args)); }

private:
    CTempFolder m_folder;
};

// "http://127.0.0.1:PORT" with user:password put before the host.
std::string WithUser(const std::string& base, const std::string& password) {
    const std::size_t host = base.find("://") + 3;
    return base.substr(0, host) + "user:" + password + "@" + base.substr(host);
}

TEST(SubscriptionTest, EveryWayADownloadGoes) {
    const CFeedServer server;
    ASSERT_TRUE(server.IsRunning()) << "run through tests/support/feed_server.py --run";
    const std::string http = server.Http();
    const std::string https = server.Https();
    const std::string ca = server.CaFile();
    const std::string localhost = "https://localhost:" + https.substr(https.rfind(':') + 1);
    const std::string refused = "http://127.0.0.1:1";
    const struct {
        const char* what;
        std::vector<std::string> args;  // after "sync --shared cal.dat --feed"
        int exitCode;
        const char* message;  // in stdout on success, in stderr otherwise
        bool imported;
        std::vector<const char*> requested;  // paths the server saw, in order
    } rows[] = {
        {"ETag", {http + "/etag.ics"}, 0, "Sync successful: 1 added", true, {"/etag.ics"}},
        {"Last-Modified",
         {http + "/lastmod.ics"},
         0,
         "Sync successful: 1 added",
         true,
         {"/lastmod.ics"}},
        {"no validators",
         {http + "/plain.ics"},
         0,
         "Sync successful: 1 added",
         true,
         {"/plain.ics"}},
        {"an INI feed", {http + "/feed.ini"}, 0, "Sync successful: 1 added", true, {"/feed.ini"}},
        {"redirect chain",
         {http + "/redirect/3"},
         0,
         "Sync successful: 1 added",
         true,
         {"/redirect/3", "/redirect/2", "/redirect/1", "/redirect/0", "/plain.ics"}},
        {"too many redirects",
         {http + "/redirect/6"},
         1,
         "Can't download feed: too many redirects (http://127.0.0.1",
         false,
         {"/redirect/6", "/redirect/5", "/redirect/4", "/redirect/3", "/redirect/2",
          "/redirect/1"}},
        {"https to http",
         {https + "/to-http", "--ca-file", ca},
         1,
         "Can't download feed: redirect from https to http refused",
         false,
         {"/to-http"}},
        {"a login page",
         {http + "/portal.html"},
         1,
         "Can't read feed: not a feed file (first bytes: \"<!DOCTYPE html>\\n<html><h\"...)",
         false,
         {"/portal.html"}},
        {"a login page, replace mode",
         {http + "/portal.html", "--mode", "replace"},
         1,
         "Can't read feed: not a feed file (first bytes: \"<!DOCTYPE html>",
         false,
         {"/portal.html"}},
        {"a login page served as a calendar",
         {http + "/portal-as-calendar.ics"},
         1,
         "Can't read feed: not a feed file (first bytes: \"<!DOCTYPE html>",
         false,
         {"/portal-as-calendar.ics"}},
        {"a calendar served as a web page",
         {http + "/calendar-as-html"},
         0,
         "Sync successful: 1 added",
         true,
         {"/calendar-as-html"}},
        {"https to file:",
         {https + "/to-file", "--ca-file", ca},
         1,
         "Can't download feed: redirect to an unsupported scheme refused",
         false,
         {"/to-file"}},
        {"http to ftp:",
         {http + "/to-ftp"},
         1,
         "Can't download feed: redirect to an unsupported scheme refused",
         false,
         {"/to-ftp"}},
        {"gzip", {http + "/gzip.ics"}, 0, "Sync successful: 1 added", true, {"/gzip.ics"}},
        {"endless body",
         {http + "/endless.ics"},
         1,
         "Can't download feed: too large",
         false,
         {"/endless.ics"}},
        {"404", {http + "/status/404"}, 1, "Can't download feed: HTTP 404", false, {"/status/404"}},
        {"500",
         {http + "/status/500"},
         75,
         "Can't download feed: HTTP 500",
         false,
         {"/status/500"}},
        {"429",
         {http + "/status/429"},
         75,
         "Can't download feed: HTTP 429",
         false,
         {"/status/429"}},
        {"503",
         {http + "/status/503"},
         75,
         "Can't download feed: HTTP 503",
         false,
         {"/status/503"}},
        {"cut off",
         {http + "/cut.ics"},
         75,
         "Can't download feed: connection lost",
         false,
         {"/cut.ics"}},
        {"refused",
         {refused + "/plain.ics"},
         75,
         "Can't download feed: connection refused",
         false,
         {}},
        {"wrong password",
         {WithUser(https, "wrong-" + kPassword) + "/auth.ics", "--ca-file", ca},
         1,
         "Can't download feed: HTTP 401 (https://user:***@127.0.0.1",
         false,
         {"/auth.ics"}},
        {"right password",
         {WithUser(https, kPassword) + "/auth.ics", "--ca-file", ca},
         0,
         "Sync successful: 1 added",
         true,
         {"/auth.ics"}},
        {"password over http",
         {WithUser(http, kPassword) + "/auth.ics"},
         1,
         "Can't download feed: a password needs https (http://user:***@127.0.0.1",
         false,
         {}},
        {"own CA trusted",
         {https + "/plain.ics", "--ca-file", ca},
         0,
         "Sync successful: 1 added",
         true,
         {"/plain.ics"}},
        {"own CA unknown",
         {https + "/plain.ics"},
         1,
         "Can't download feed: certificate not trusted",
         false,
         {}},
        {"wrong host name",
         {localhost + "/plain.ics", "--ca-file", ca},
         1,
         "Can't download feed: certificate is for another host",
         false,
         {}},
        {"webcal",
         {"webcal://" + https.substr(8) + "/plain.ics", "--ca-file", ca},
         0,
         "Sync successful: 1 added",
         true,
         {"/plain.ics"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const CProgram program;
        const std::vector<std::uint8_t> before = CTempFolder::ReadBytes(program.EventFile());
        const std::size_t seen = server.Requests().size();
        std::vector<std::string> args{"sync", "--shared", "cal.dat", "--feed"};
        args.insert(args.end(), row.args.begin(), row.args.end());

        const SRun run = program.Run(args);

        EXPECT_EQ(run.exitCode, row.exitCode) << run.out << run.err;
        EXPECT_NE((row.exitCode == 0 ? run.out : run.err).find(row.message), std::string::npos)
            << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find(kPassword), std::string::npos) << run.out << run.err;
        if (row.imported) {
            EXPECT_FALSE(CEventFiles::Entries(program.EventFile()).empty());
        } else {
            EXPECT_EQ(CTempFolder::ReadBytes(program.EventFile()), before);
        }
        std::vector<CFeedServer::SRequest> requests = server.Requests();
        requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(seen));
        std::vector<std::string> paths;
        for (const CFeedServer::SRequest& request : requests) paths.push_back(request.path);
        // The table of outcomes for the test log: the program's own first line of output.
        const std::string said = row.exitCode == 0 ? run.out : run.err;
        std::printf("| %s | %d | %s | %s | %zu |\n", row.what, run.exitCode,
                    said.substr(0, said.find('\n')).c_str(),
                    CTempFolder::ReadBytes(program.EventFile()) == before ? "unchanged" : "updated",
                    requests.size());
        EXPECT_EQ(paths, std::vector<std::string>(row.requested.begin(), row.requested.end()));
        for (const CFeedServer::SRequest& request : requests) {
            EXPECT_EQ(request.headers.at("user-agent"), "ZelvaroFeed/" ZF_TEST_VERSION);
            EXPECT_NE(request.headers.at("accept-encoding").find("gzip"), std::string::npos);
            EXPECT_NE(request.headers.at("accept-encoding").find("deflate"), std::string::npos);
            EXPECT_EQ(request.headers.count("if-none-match"), 0u) << "sync keeps no validators";
            EXPECT_EQ(request.headers.count("authorization"),
                      std::string(row.what) == "right password" ||
                              std::string(row.what) == "wrong password"
                          ? 1u
                          : 0u);
        }
    }
}

TEST(SubscriptionTest, CheckFeedReadsAnAddressAndHidesItsPassword) {
    const CFeedServer server;
    ASSERT_TRUE(server.IsRunning());
    const CProgram program;
    const SRun clean = program.Run({"check-feed", WithUser(server.Https(), kPassword) + "/auth.ics",
                                    "--ca-file", server.CaFile()});
    EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    const SRun missing = program.Run({"check-feed", server.Http() + "/status/404"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Can't download feed: HTTP 404"), std::string::npos);
    const SRun busy = program.Run({"check-feed", server.Http() + "/status/503"});
    EXPECT_EQ(busy.exitCode, 75);
    const SRun wrong =
        program.Run({"check-feed", WithUser(server.Https(), kPassword + "x") + "/auth.ics",
                     "--ca-file", server.CaFile()});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("https://user:***@127.0.0.1"), std::string::npos) << wrong.err;
    for (const SRun& run : {clean, missing, busy, wrong}) {
        EXPECT_EQ((run.out + run.err).find(kPassword), std::string::npos) << run.out << run.err;
    }
}

// sync of a subscription asks as watch does: with the ETag or Last-Modified of its last
// import, a 304 or the same body being "Nothing changed" (its dry run says the same); --force,
// and a choice changed since the last import, download and import the whole body.
TEST(SubscriptionTest, SyncAsksWithTheValidatorsOfTheLastImport) {
    const CFeedServer server;
    ASSERT_TRUE(server.IsRunning());
    const struct {
        const char* path;
        const char* header;  // the validator the second request sends; "" for none
        const char* value;
        const char* again;  // what the second sync says
    } rows[] = {
        {"/etag.ics", "if-none-match", "\"v1\"", "Nothing changed, not syncing: 304 Not Modified"},
        {"/lastmod.ics", "if-modified-since", "Wed, 01 May 2024 09:00:00 GMT",
         "Nothing changed, not syncing: 304 Not Modified"},
        {"/plain.ics", "", "", "Nothing changed, not syncing: the same content as the last import"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const CProgram program;
        ASSERT_EQ(program.Run({"feed", "add", "Feed", server.Http() + row.path}).exitCode, 0);
        // Runs sync with `options` and returns what it printed and the validators of its one
        // request.
        const auto run = [&](const std::string& when, const std::vector<std::string>& options) {
            std::vector<std::string> args{"sync", "--shared", "cal.dat"};
            args.insert(args.end(), options.begin(), options.end());
            const std::size_t seen = server.Requests().size();
            const SRun result = program.Run(args);
            EXPECT_EQ(result.exitCode, 0) << result.err;
            const std::vector<CFeedServer::SRequest> requests = server.RequestsTo(row.path, seen);
            EXPECT_EQ(requests.size(), 1u);
            std::string validators;
            for (const char* name : {"if-none-match", "if-modified-since"}) {
                if (!requests.empty() && requests[0].headers.count(name) > 0) {
                    validators += std::string(name) + ": " + requests[0].headers.at(name);
                }
            }
            std::printf("| %s | %s | %s | %s", row.path, when.c_str(),
                        validators.empty() ? "-" : validators.c_str(), result.out.c_str());
            return std::make_pair(result.out, validators);
        };
        const std::string asked =
            *row.header == '\0' ? std::string() : std::string(row.header) + ": " + row.value;

        EXPECT_EQ(run("first", {}),
                  std::make_pair(std::string("Feed: Sync successful: 1 added, 0 updated, 0 "
                                             "unchanged, 0 removed; 1 entry\n"),
                                 std::string()));
        const std::vector<std::uint8_t> imported = CTempFolder::ReadBytes(program.EventFile());
        EXPECT_EQ(run("again", {}),
                  std::make_pair("Feed: " + std::string(row.again) + "\n", asked));
        EXPECT_EQ(run("dry run", {"--dry-run"}),
                  std::make_pair(
                      "Feed: " + std::string(row.again) + " (dry run: nothing written)\n", asked));
        EXPECT_EQ(CTempFolder::ReadBytes(program.EventFile()), imported);

        EXPECT_EQ(run("--force", {"--force"}),
                  std::make_pair(std::string("Feed: Sync successful: 0 added, 0 updated, 1 "
                                             "unchanged, 0 removed; 1 entry\n"),
                                 std::string()));
        ASSERT_EQ(program.Run({"feed", "set", "Feed", "--color", "teal"}).exitCode, 0);
        EXPECT_EQ(run("a new colour", {}),
                  std::make_pair(std::string("Feed: Sync successful: 0 added, 1 updated, 0 "
                                             "unchanged, 0 removed; 1 entry\n"),
                                 std::string()));
        EXPECT_EQ(run("then", {}), std::make_pair("Feed: " + std::string(row.again) + "\n", asked));
    }
}

// Two ticks of a minute each (the shortest interval of an address): the second asks with the
// ETag of the first and gets 304; a failing address backs off. Both watches run side by side.
TEST(SubscriptionTest, WatchAsksConditionallySaysSoAndBacksOff) {
    const CFeedServer server;
    ASSERT_TRUE(server.IsRunning());
    const CProgram changing;
    const CProgram failing;
    const std::size_t seen = server.Requests().size();
    const pid_t first = changing.Start({"-v", "watch", "--shared", "cal.dat", "--feed",
                                        server.Http() + "/etag.ics", "--interval", "5"});
    const pid_t second = failing.Start({"-v", "watch", "--shared", "cal.dat", "--feed",
                                        server.Http() + "/status/503", "--interval", "60"});
    std::this_thread::sleep_for(std::chrono::seconds(125));
    ::kill(first, SIGTERM);
    ::kill(second, SIGTERM);
    const SRun a = changing.Finish(first);
    const SRun b = failing.Finish(second);

    EXPECT_EQ(a.exitCode, 0) << a.err;
    EXPECT_NE(a.out.find("interval:   60 seconds"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("Sync successful: 1 added"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("Nothing changed, not syncing: 304 Not Modified"), std::string::npos)
        << a.out;
    const std::vector<CFeedServer::SRequest> requests = server.RequestsTo("/etag.ics", seen);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headers.count("if-none-match"), 0u);
    EXPECT_EQ(requests[1].headers.at("if-none-match"), "\"v1\"");
    const std::string settings = ReadText(changing.File("config/ZelvaroFeed/Settings.ini"));
    EXPECT_NE(settings.find("ETag=\"v1\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("Sha256="), std::string::npos) << settings;

    EXPECT_NE(b.err.find("Can't download feed: HTTP 503 (http://127.0.0.1"), std::string::npos)
        << b.err;
    EXPECT_NE(b.err.find("backing off: next try in 120 seconds"), std::string::npos) << b.err;
    EXPECT_EQ(server.RequestsTo("/status/503", seen).size(), 1u) << "the second try waits";
}

}  // namespace

namespace {

// One event of a test calendar: floating local times in March 2027, repeated weekly `weeks`
// times.
struct SEvent {
    std::string uid;
    std::string summary;
    int day;
    int hour;
    int weeks;
};

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string IcsOf(const std::vector<SEvent>& events) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//ZelvaroFeed tests//EN\r\n";
    for (const SEvent& e : events) {
        const std::string start = "202703" + TwoDigits(e.day) + "T" + TwoDigits(e.hour) + "0000";
        text += "BEGIN:VEVENT\r\nUID:" + e.uid +
                "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + start +
                "\r\nDURATION:PT1H\r\nSUMMARY:" + e.summary + "\r\n";
        if (e.weeks > 1) text += "RRULE:FREQ=WEEKLY;COUNT=" + std::to_string(e.weeks) + "\r\n";
        text += "END:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

// "START description" of every occurrence, as the agenda's JSON names them.
std::vector<std::string> OccurrencesOf(const std::vector<SEvent>& events) {
    std::vector<std::string> occurrences;
    for (const SEvent& e : events) {
        for (int week = 0; week < e.weeks; ++week) {
            occurrences.push_back("2027-03-" + TwoDigits(e.day + 7 * week) + "T" +
                                  TwoDigits(e.hour) + ":00:00 " + e.summary);
        }
    }
    std::sort(occurrences.begin(), occurrences.end());
    occurrences.erase(std::unique(occurrences.begin(), occurrences.end()), occurrences.end());
    return occurrences;
}

// The same of `agenda --json` output, one object a line.
std::vector<std::string> AgendaOf(const std::string& json) {
    std::vector<std::string> occurrences;
    const auto field = [](const std::string& line, const std::string& name) {
        const std::size_t at = line.find("\"" + name + "\": \"");
        if (at == std::string::npos) return std::string();
        const std::size_t begin = at + name.size() + 5;
        return line.substr(begin, line.find('"', begin) - begin);
    };
    std::size_t at = 0;
    while (at < json.size()) {
        std::size_t end = json.find('\n', at);
        if (end == std::string::npos) end = json.size();
        const std::string line = json.substr(at, end - at);
        if (line.find("\"guid\"") != std::string::npos) {
            occurrences.push_back(field(line, "start") + " " + field(line, "description"));
        }
        at = end + 1;
    }
    std::sort(occurrences.begin(), occurrences.end());
    return occurrences;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

// watch over five subscriptions, two files and three addresses (one of them https), and a
// sixth whose address fails throughout. Every source changes once the first versions are in;
// the test waits for each subscription's syncs in the output, never for a time, and then the
// calendar's agenda is the union of the five sources' occurrences.
TEST(SubscriptionTest, WatchFollowsFiveSubscriptionsAndOneFailingChangesNothing) {
    const CFeedServer server;
    ASSERT_TRUE(server.IsRunning());
    ASSERT_FALSE(server.FilesFolder().empty());
    const CProgram program;
    struct SFeed {
        std::string name;
        std::string file;  // where the test writes its versions
        std::string source;
    };
    const std::string served = server.FilesFolder() + "/five-";
    const std::vector<SFeed> feeds = {
        {"FileOne", program.File("one.ics"), program.File("one.ics")},
        {"FileTwo", program.File("two.ics"), program.File("two.ics")},
        {"AddrOne", served + "a1.ics", server.Http() + "/files/five-a1.ics"},
        {"AddrTwo", served + "a2.ics", server.Https() + "/files/five-a2.ics"},
        {"AddrThree", served + "a3.ics", server.Http() + "/files/five-a3.ics?v=3"},
    };
    const auto version = [&](std::size_t index, int number) {
        const std::string& name = feeds[index].name;
        const int i = static_cast<int>(index);
        std::vector<SEvent> events;
        if (number == 1) {
            events = {{name + "-a", name + " a v1", 1 + i, 9, 1},
                      {name + "-b", name + " b", 2 + i, 14, 3}};
        } else {
            events = {{name + "-a", name + " a v2", 1 + i, 10, 1},
                      {name + "-c", name + " c", 5 + i, 16, 2}};
        }
        // The first file and the first address share an event; the address drops it later.
        if (index == 0 || (index == 2 && number == 1)) {
            events.push_back({"shared-event", "Shared", 20, 8, 1});
        }
        return events;
    };
    std::vector<SEvent> union2;
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        CTempFolder::WriteBytes(feeds[i].file, Bytes(IcsOf(version(i, 1))));
        const std::vector<SEvent> second = version(i, 2);
        union2.insert(union2.end(), second.begin(), second.end());
        std::vector<std::string> add = {"feed", "add", feeds[i].name, feeds[i].source};
        if (i == 3) add.insert(add.end(), {"--ca-file", server.CaFile()});
        const SRun added = program.Run(add);
        ASSERT_EQ(added.exitCode, 0) << added.err;
    }
    ASSERT_EQ(program.Run({"feed", "add", "Broken", server.Http() + "/status/503"}).exitCode, 0);

    const std::size_t seen = server.Requests().size();
    const pid_t watch = program.Start({"watch", "--shared", "cal.dat"});
    // Waits until every one of the five reported `syncs` successful syncs; false after ten
    // minutes, which no machine should need.
    const auto waitForSyncs = [&](std::size_t syncs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string out = ReadText(program.File("out.txt"));
            bool all = true;
            for (const SFeed& feed : feeds) {
                all = all && Count(out, feed.name + ": Sync successful") >= syncs;
            }
            if (all) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return false;
    };
    const bool first = waitForSyncs(1);
    EXPECT_TRUE(first) << ReadText(program.File("out.txt")) << ReadText(program.File("err.txt"));
    for (std::size_t i = 0; first && i < feeds.size(); ++i) {
        CTempFolder::WriteBytes(feeds[i].file, Bytes(IcsOf(version(i, 2))));
    }
    const bool second = first && waitForSyncs(2);
    EXPECT_TRUE(second) << ReadText(program.File("out.txt")) << ReadText(program.File("err.txt"));
    ::kill(watch, SIGTERM);
    const SRun run = program.Finish(watch);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    const SRun agenda =
        program.Run({"agenda", "cal.dat", "--from", "2027-03-01", "--to", "2027-03-31", "--json"});
    ASSERT_EQ(agenda.exitCode, 0) << agenda.err;
    EXPECT_EQ(AgendaOf(agenda.out), OccurrencesOf(union2)) << agenda.out;
    std::printf("agenda: %zu occurrences, the union of the sources' %zu\n",
                AgendaOf(agenda.out).size(), OccurrencesOf(union2).size());

    // What the run did, per subscription.
    for (const SFeed& feed : feeds) {
        const std::size_t versions = Count(run.out, feed.name + ": Sync successful");
        EXPECT_GE(versions, 2u) << feed.name;
        std::printf("%s: %zu versions imported\n", feed.name.c_str(), versions);
    }
    const std::size_t failures = Count(run.err, "Broken: Can't download feed: HTTP 503");
    EXPECT_GE(failures, 1u) << run.err;
    EXPECT_EQ(Count(run.out, "Broken: Sync successful"), 0u);
    std::printf("Broken: %zu failed downloads, none imported\n",
                server.RequestsTo("/status/503", seen).size());
    const SRun list = program.Run({"feed", "list", "--json"});
    EXPECT_NE(list.out.find("\"name\": \"Broken\""), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\"lastStatus\": \"Can't download feed: HTTP 503\""), std::string::npos)
        << list.out;
    EXPECT_EQ(Count(list.out, "\"imported\": 2,"), 4u) << list.out;
    EXPECT_EQ(Count(list.out, "\"imported\": 3,"), 1u) << list.out;
}
