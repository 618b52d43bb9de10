// The console program as a user runs it: command line -> exit code, stdout, stderr, and the
// files afterwards. Runs the built `zelvarofeed` (its path comes from CMake) in a fresh
// folder with its own settings folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/IcsText.h"
#include "support/TempFolder.h"

namespace {

const std::string kGuidA = "{00000000-0000-0000-0000-00000000000A}";
const std::string kGuidB = "{00000000-0000-0000-0000-00000000000B}";
const std::string kGuidC = "{00000000-0000-0000-0000-00000000000C}";

// Header number 100 and three empty lists.
const std::string kEmptyEventFile("\x64\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);

const std::string kFeedAddAB = "[DateEntry 0]\nGUID=" + kGuidA +
                               "\nDescription=a\nStartDate=2024 05 01 09 00 00\n"
                               "[DateEntry 1]\nGUID=" +
                               kGuidB + "\nDescription=b\n";
// Updates A, adds C, removes B and a GUID that no entry has.
const std::string kFeedUpdateAddRemove =
    "[DateEntry 0]\nGUID=" + kGuidA + "\nDescription=a2\n[DateEntry 1]\nGUID=" + kGuidC +
    "\n[Remove 0]\nGUID=" + kGuidB +
    "\n[Remove 1]\nGUID=" + "{00000000-0000-0000-0000-0000000000FF}\n";

struct SResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// One folder with an event file, feeds and a settings folder, and the program run in it.
class CProgramFolder {
public:
    CProgramFolder() { Write("config/.keep", ""); }

    std::string Path(const std::string& name) const { return m_folder.File(name); }
    void Write(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        const std::size_t slash = name.find('/');
        if (slash != std::string::npos) ::mkdir(Path(name.substr(0, slash)).c_str(), 0700);
        CTempFolder::WriteBytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    std::optional<std::string> Read(const std::string& name) const {
        if (!CTempFolder::Exists(Path(name))) return std::nullopt;
        const std::vector<std::uint8_t> bytes = CTempFolder::ReadBytes(Path(name));
        return std::string(bytes.begin(), bytes.end());
    }

    // Starts the program in the folder; stdout and stderr go to files there, stdout to
    // `stdoutPath` instead when one is given.
    pid_t Start(const std::vector<std::string>& args, const char* stdoutPath = nullptr) const {
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        if (::chdir(m_folder.GetPath().c_str()) != 0) ::_exit(127);
        ::setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        ::setenv("TMPDIR", m_folder.GetPath().c_str(), 1);
        const int out = ::open(stdoutPath != nullptr ? stdoutPath : Path("stdout.txt").c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(Path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(ZF_CONSOLE_PROGRAM)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(ZF_CONSOLE_PROGRAM, argv.data());
        ::_exit(127);
    }
    SResult Finish(pid_t pid) const {
        int status = 0;
        ::waitpid(pid, &status, 0);
        SResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = Read("stdout.txt").value_or("");
        result.err = Read("stderr.txt").value_or("");
        return result;
    }
    SResult Run(const std::vector<std::string>& args) const { return Finish(Start(args)); }

    // Waits for stdout to match `pattern`; false when it has not after two minutes, a bound
    // for output that will never come that no busy machine reaches.
    bool WaitForOutput(const std::string& pattern) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < end) {
            if (std::regex_search(Read("stdout.txt").value_or(""), std::regex(pattern))) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    CTempFolder m_folder;
};

// What a file is expected to be afterwards.
struct SFileAfter {
    std::string name;
    enum { Absent, Unchanged, Bytes, SizeOver16 } state;
    std::string bytes;  // for Bytes
};

struct SCase {
    const char* name;
    std::map<std::string, std::string> files;  // written before the run
    std::vector<std::string> args;
    int exitCode;
    std::string outPattern;  // searched for in stdout (ECMAScript); "^$" for nothing
    std::string errPattern;  // searched for in stderr
    std::vector<SFileAfter> after;
};

void RunCases(const std::vector<SCase>& cases) {
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CProgramFolder folder;
        for (const auto& [name, bytes] : c.files) folder.Write(name, bytes);
        const SResult result = folder.Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_TRUE(std::regex_search(result.out, std::regex(c.outPattern)))
            << "stdout: " << result.out;
        EXPECT_TRUE(std::regex_search(result.err, std::regex(c.errPattern)))
            << "stderr: " << result.err;
        for (const SFileAfter& file : c.after) {
            const std::optional<std::string> bytes = folder.Read(file.name);
            switch (file.state) {
                case SFileAfter::Absent:
                    EXPECT_FALSE(bytes.has_value()) << file.name;
                    break;
                case SFileAfter::Unchanged:
                    EXPECT_EQ(bytes, c.files.at(file.name)) << file.name;
                    break;
                case SFileAfter::Bytes:
                    EXPECT_EQ(bytes, file.bytes) << file.name;
                    break;
                case SFileAfter::SizeOver16:
                    ASSERT_TRUE(bytes.has_value()) << file.name;
                    EXPECT_GT(bytes->size(), 16u) << file.name;
                    break;
            }
        }
    }
}

TEST(CommandLineTest, HelpAndVersionGoToStdoutWithExitZero) {
    RunCases({
        {"--version", {}, {"--version"}, 0, "^zelvarofeed 1\\.0\n$", "^$", {}},
        {"--help", {}, {"--help"}, 0, "Commands:[^]*Exit codes:[^]*75 ", "^$", {}},
        {"-h", {}, {"-h"}, 0, "Usage: zelvarofeed", "^$", {}},
        {"help", {}, {"help"}, 0, "Usage: zelvarofeed \\[OPTIONS\\] COMMAND", "^$", {}},
        {"help sync", {}, {"help", "sync"}, 0, "Usage: zelvarofeed sync[^]*--dry-run", "^$", {}},
        {"dump --help", {}, {"dump", "--help"}, 0, "Usage: zelvarofeed dump[^]*--json", "^$", {}},
        {"copy -h", {}, {"copy", "-h"}, 0, "Usage: zelvarofeed copy", "^$", {}},
        {"check-feed --help opens no file",
         {},
         {"check-feed", "--help"},
         0,
         "Usage: zelvarofeed check-feed",
         "^$",
         {}},
        {"init --help", {}, {"init", "--help"}, 0, "Usage: zelvarofeed init", "^$", {}},
        {"watch --help", {}, {"watch", "--help"}, 0, "--interval SECONDS[^]*78 ", "^$", {}},
        {"sync --help", {}, {"sync", "--help"}, 0, "--shared EVENTFILE[^]*75 ", "^$", {}},
    });
}

TEST(CommandLineTest, WrongUsageSaysWhatWasWrongWithExitTwo) {
    RunCases({
        {"no command", {}, {}, 2, "^$", "^zelvarofeed: missing command\n", {}},
        {"unknown command", {}, {"bogus"}, 2, "^$", "unknown command 'bogus'", {}},
        {"help for an unknown command", {}, {"help", "bogus"}, 2, "^$", "no command named", {}},
        {"bad mode",
         {},
         {"sync", "--shared", "cal.dat", "--feed", "feed.ini", "--mode", "bogus"},
         2,
         "^$",
         "^zelvarofeed: --mode: expected add or replace, got 'bogus'\nRun 'zelvarofeed sync "
         "--help'",
         {}},
        {"bad mode with =",
         {},
         {"watch", "--mode=bogus"},
         2,
         "^$",
         "--mode: expected add or replace, got 'bogus'",
         {}},
        {"bad interval",
         {},
         {"watch", "--interval", "5x"},
         2,
         "^$",
         "--interval: expected a whole number of seconds, got '5x'",
         {}},
        {"missing required option",
         {},
         {"sync", "--feed", "feed.ini"},
         2,
         "^$",
         "--shared is required",
         {}},
        {"unknown option",
         {{"cal.dat", kEmptyEventFile}},
         {"dump", "cal.dat", "--bogus"},
         2,
         "^$",
         "--bogus",
         {}},
        {"missing argument", {}, {"init"}, 2, "^$", "EVENTFILE is required", {}},
        {"too many arguments",
         {},
         {"init", "a.dat", "b.dat"},
         2,
         "^$",
         "not expected",
         {{"a.dat", SFileAfter::Absent, ""}, {"b.dat", SFileAfter::Absent, ""}}},
        {"-q with -v", {}, {"-q", "-v", "init", "a.dat"}, 2, "^$", "excludes", {}},
    });
}

TEST(CommandLineTest, InitWritesAnEmptyEventFileAndNeverOverwrites) {
    RunCases({
        {"new file",
         {},
         {"init", "cal.dat"},
         0,
         "Created the empty event file cal.dat",
         "^$",
         {{"cal.dat", SFileAfter::Bytes, kEmptyEventFile}}},
        {"-q",
         {},
         {"-q", "init", "cal.dat"},
         0,
         "^$",
         "^$",
         {{"cal.dat", SFileAfter::Bytes, kEmptyEventFile}}},
        {"existing file",
         {{"cal.dat", "keep me"}},
         {"init", "cal.dat"},
         1,
         "^$",
         "^zelvarofeed: cal.dat already exists; not overwriting it\n$",
         {{"cal.dat", SFileAfter::Unchanged, ""}}},
        {"missing folder",
         {},
         {"init", "no/cal.dat"},
         1,
         "^$",
         "cannot write no/cal.dat: No such file or directory",
         {}},
        {"a name starting with a dash after --",
         {},
         {"init", "--", "-cal.dat"},
         0,
         "",
         "^$",
         {{"-cal.dat", SFileAfter::Bytes, kEmptyEventFile}}},
    });
}

TEST(CommandLineTest, SyncEndsWithASummaryOrTheReasonItFailed) {
    const std::string damaged = kEmptyEventFile.substr(0, 10);
    RunCases({
        {"adds",
         {{"cal.dat", kEmptyEventFile}, {"feed.ini", kFeedAddAB}},
         {"sync", "--shared", "cal.dat", "--feed", "feed.ini"},
         0,
         "^Sync successful: 2 added, 0 updated, 0 unchanged, 0 removed; 2 entries\n$",
         "^$",
         {{"cal.dat", SFileAfter::SizeOver16, ""}, {"cal.lock", SFileAfter::Absent, ""}}},
        {"replace mode with --opt=value",
         {{"cal.dat", "old content that replace mode never reads"}, {"feed.ini", kFeedAddAB}},
         {"sync", "--shared=cal.dat", "--feed=feed.ini", "--mode=replace"},
         0,
         "^Sync successful: 2 added, 0 updated, 0 unchanged, 0 removed; 2 entries\n$",
         "^$",
         {{"cal.dat", SFileAfter::SizeOver16, ""}}},
        {"-q says nothing",
         {{"cal.dat", kEmptyEventFile}, {"feed.ini", kFeedAddAB}},
         {"-q", "sync", "--shared", "cal.dat", "--feed", "feed.ini"},
         0,
         "^$",
         "^$",
         {{"cal.dat", SFileAfter::SizeOver16, ""}}},
        {"-v after the command shows every status",
         {{"cal.dat", kEmptyEventFile}, {"feed.ini", kFeedAddAB}},
         {"sync", "--shared", "cal.dat", "--feed", "feed.ini", "-v"},
         0,
         "  Syncing\\.\\.\\.\n.*  Sync successful\nSync successful: 2 added",
         "^$",
         {}},
        {"empty feed: nothing to import",
         {{"cal.dat", kEmptyEventFile}, {"feed.ini", ""}},
         {"sync", "--shared", "cal.dat", "--feed", "feed.ini"},
         0,
         "^Feed file is empty: nothing to import\n$",
         "^$",
         {{"cal.dat", SFileAfter::Unchanged, ""}}},
        {"missing feed",
         {{"cal.dat", kEmptyEventFile}},
         {"sync", "--shared", "cal.dat", "--feed", "feed.ini"},
         1,
         "^$",
         "^zelvarofeed: Can't access feed file: feed.ini: No such file or directory\n$",
         {{"cal.dat", SFileAfter::Unchanged, ""}}},
        {"missing event file",
         {{"feed.ini", kFeedAddAB}},
         {"sync", "--shared", "cal.dat", "--feed", "feed.ini"},
         1,
         "^$",
         "^zelvarofeed: Can't create temporary event file for syncing: cal.dat: No such file or "
         "directory\n$",
         {{"cal.dat", SFileAfter::Absent, ""}, {"cal.lock", SFileAfter::Absent, ""}}},
        {"damaged event file",
         {{"cal.dat", damaged}, {"feed.ini", kFeedAddAB}},
         {"sync", "--shared", "cal.dat", "--feed", "feed.ini"},
         1,
         "^$",
         "^zelvarofeed: Sync failed: cause 3: An attempt was made to access the event file past "
         "its end\\.\n$",
         {{"cal.dat", SFileAfter::Unchanged, ""}}},
        {"event file is a folder",
         {{"cal.dat/x", ""}, {"feed.ini", kFeedAddAB}},
         {"sync", "--shared", "cal.dat", "--feed", "feed.ini"},
         1,
         "^$",
         "cal.dat: Is a directory",
         {}},
    });
}

TEST(CommandLineTest, SyncCountsUpdatesAndRemovalsThatHappened) {
    const CProgramFolder folder;
    folder.Write("cal.dat", kEmptyEventFile);
    folder.Write("feed.ini", kFeedAddAB);
    ASSERT_EQ(folder.Run({"sync", "--shared", "cal.dat", "--feed", "feed.ini"}).exitCode, 0);
    folder.Write("feed.ini", kFeedUpdateAddRemove);
    const std::string before = folder.Read("cal.dat").value_or("");

    const SResult dry =
        folder.Run({"sync", "--dry-run", "--shared", "cal.dat", "--feed", "feed.ini"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(
        dry.out,
        "Sync successful: 1 added, 1 updated, 0 unchanged, 1 removed; 2 entries (dry run: nothing "
        "written)\n");
    EXPECT_EQ(folder.Read("cal.dat"), before);

    const SResult real = folder.Run({"sync", "--shared", "cal.dat", "--feed", "feed.ini"});
    EXPECT_EQ(real.exitCode, 0) << real.err;
    EXPECT_EQ(real.out, "Sync successful: 1 added, 1 updated, 0 unchanged, 1 removed; 2 entries\n");
    EXPECT_NE(folder.Read("cal.dat"), before);
}

// A feed text that is no feed (a cut calendar, a login page, stray bytes) is refused in
// either mode, dry run included: nothing imported, nothing removed, the event file not even
// rewritten, exit 1. Taken as a feed of no entries, it would empty the calendar in replace mode.
TEST(CommandLineTest, ATextThatIsNoFeedChangesNothingInEitherMode) {
    const struct {
        const char* what;
        std::string text;
        const char* shown;  // what the message shows of its first bytes
    } texts[] = {
        {"five bytes", "BEGIN", "\"BEGIN\")"},
        {"a cut first line", "BEGIN:VCAL", "\"BEGIN:VCAL\")"},
        {"an HTML page", "<!DOCTYPE html>\n<html><body>Please sign in</body></html>\n",
         "\"<!DOCTYPE html>\\n<html><b\"...)"},
        {"blank lines", "\n\n  \n", "\"\\n\\n  \\n\")"},
    };
    for (const auto& text : texts) {
        for (const char* mode : {"add", "replace", "dry-run"}) {
            SCOPED_TRACE(std::string(text.what) + ", " + mode);
            const CProgramFolder folder;
            folder.Write("cal.dat", kEmptyEventFile);
            folder.Write("feed.ini", kFeedAddAB);
            ASSERT_EQ(folder.Run({"sync", "--shared", "cal.dat", "--feed", "feed.ini"}).exitCode,
                      0);
            const std::string before = folder.Read("cal.dat").value_or("");
            struct stat was {};
            ASSERT_EQ(::stat(folder.Path("cal.dat").c_str(), &was), 0);
            folder.Write("feed.ini", text.text);

            std::vector<std::string> args{"sync", "--shared", "cal.dat", "--feed", "feed.ini"};
            if (std::string(mode) == "dry-run") {
                args.push_back("--dry-run");
            } else {
                args.insert(args.end(), {"--mode", mode});
            }
            const SResult result = folder.Run(args);

            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err,
                      std::string("zelvarofeed: Can't read feed: not a feed file (first bytes: ") +
                          text.shown + "\n");
            EXPECT_EQ(folder.Read("cal.dat"), before);
            struct stat now {};
            ASSERT_EQ(::stat(folder.Path("cal.dat").c_str(), &now), 0);
            EXPECT_EQ(now.st_ino, was.st_ino) << "the event file was rewritten";
            std::printf(
                "| %s | %s | %d | %s | %s |\n", text.what, mode, result.exitCode,
                result.err.substr(0, result.err.size() - 1).c_str(),
                folder.Read("cal.dat") == before ? "both entries, file untouched" : "CHANGED");
        }
    }
}

// A state file that cannot be trusted is said, with exit 1, while the calendar's part of the
// sync stands; the next sync, with a good state written meanwhile, is clean again.
TEST(CommandLineTest, SyncSaysWhenRemovalsAreNotPossible) {
    const CProgramFolder folder;
    folder.Write("cal.dat", kEmptyEventFile);
    folder.Write("club.ics", CIcsText::Calendar({"u1", "u2"}));
    const std::vector<std::string> sync{"sync", "--shared", "cal.dat", "--feed", "club.ics"};
    ASSERT_EQ(folder.Run(sync).exitCode, 0);
    std::string state;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder.Path("config/ZelvaroFeed"))) {
        if (entry.path().filename().string().rfind("Imported-", 0) == 0) state = entry.path();
    }
    ASSERT_FALSE(state.empty());
    CTempFolder::WriteBytes(state, {'g', 'a', 'r', 'b', 'a', 'g', 'e', '\n'});
    folder.Write("club.ics", CIcsText::Calendar({"u1"}));

    const SResult damaged = folder.Run(sync);
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(damaged.out, "");
    EXPECT_EQ(damaged.err,
              "zelvarofeed: Sync successful: 0 added, 0 updated, 1 unchanged, 0 removed; 2 "
              "entries; removals "
              "not possible: the state file " +
                  state + " is damaged\n");

    const SResult clean = folder.Run(sync);
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
    EXPECT_EQ(clean.out,
              "Sync successful: 0 added, 0 updated, 1 unchanged, 0 removed; 2 entries\n");
}

// Counts of a thousand and more are grouped by commas, as people read them.
TEST(CommandLineTest, SyncSummaryGroupsLargeCounts) {
    std::string feed;
    for (int i = 0; i < 1234; ++i) {
        char guid[40];
        std::snprintf(guid, sizeof guid, "{00000000-0000-0000-0000-%012X}", i);
        feed += "[DateEntry " + std::to_string(i) + "]\nGUID=" + guid + "\n";
    }
    const CProgramFolder folder;
    folder.Write("cal.dat", kEmptyEventFile);
    folder.Write("feed.ini", feed);
    const SResult result = folder.Run({"sync", "--shared", "cal.dat", "--feed", "feed.ini"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "Sync successful: 1,234 added, 0 updated, 0 unchanged, 0 removed; 1,234 entries\n");
}

TEST(CommandLineTest, SyncDryRunNeitherLocksNorWrites) {
    const CProgramFolder folder;
    folder.Write("cal.dat", kEmptyEventFile);
    folder.Write("feed.ini", kFeedAddAB);
    // Another program holds the lock: the dry run does not need it, the real sync waits.
    const int lock = ::open(folder.Path("cal.lock").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    const SResult dry =
        folder.Run({"sync", "--shared", "cal.dat", "--feed", "feed.ini", "--dry-run"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(
        dry.out,
        "Sync successful: 2 added, 0 updated, 0 unchanged, 0 removed; 2 entries (dry run: nothing "
        "written)\n");

    const SResult locked = folder.Run({"sync", "--shared", "cal.dat", "--feed", "feed.ini"});
    EXPECT_EQ(locked.exitCode, 75);
    EXPECT_EQ(locked.err,
              "zelvarofeed: Can't lock event file: cal.lock is held by another program; try "
              "again later\n");
    ::close(lock);
    EXPECT_EQ(folder.Read("cal.dat"), kEmptyEventFile);

    // Of the subscriptions, where there are none yet: the settings file that a real run would
    // start is not written, nor its folder made.
    ASSERT_FALSE(CTempFolder::Exists(folder.Path("config/ZelvaroFeed")));
    const SResult none = folder.Run({"sync", "--shared", "cal.dat", "--dry-run"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no subscriptions"), std::string::npos) << none.err;
    EXPECT_FALSE(CTempFolder::Exists(folder.Path("config/ZelvaroFeed")));
}

// Every file under the program's folder with its bytes, but the program's own output.
std::map<std::string, std::string> FilesOf(const CProgramFolder& folder) {
    std::map<std::string, std::string> files;
    const std::filesystem::path root = folder.Path("");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().lexically_relative(root).generic_string();
        if (name == "stdout.txt" || name == "stderr.txt") continue;
        files[name] = folder.Read(name).value_or("");
    }
    return files;
}

// `text` with `from` replaced by `to` once.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A dry run says what the real sync then does: events gone from the feed removed by the state
// of the last import, new ones added, changed ones updated, the rest unchanged; of one feed, of
// one subscription, and of several, where an event that leaves the first subscription stays
// for the second, which carries it too and now owns it. The dry run changes no file at all (the
// event file, the settings, the removal states) and leaves none behind (its temporary folder is
// the program's folder).
TEST(CommandLineTest, ADryRunSaysWhatTheRealSyncThenDoes) {
    const std::string club1 = CIcsText::Calendar({"c1", "c2", "shared", "c3"});
    const std::string club2 =
        Replaced(CIcsText::Calendar({"c1", "c3", "c4"}), "SUMMARY:c1", "SUMMARY:c1 moved");
    const std::string school1 = CIcsText::Calendar({"s1", "shared"});
    const std::string school2 = CIcsText::Calendar({"s1", "shared", "s2"});
    const std::string office1 = kFeedAddAB;
    const std::string office2 = kFeedUpdateAddRemove;
    const struct {
        const char* what;
        std::map<std::string, std::string> first;     // the feeds before
        std::vector<std::vector<std::string>> setup;  // run on them before the first sync
        std::map<std::string, std::string> second;    // feeds of the second
        std::vector<std::string> sync;                // after "sync --shared cal.dat"
        std::string said;                             // by the real second sync
    } rows[] = {
        {"an INI feed",
         {{"office.ini", office1}},
         {},
         {{"office.ini", office2}},
         {"--feed", "office.ini"},
         "Sync successful: 1 added, 1 updated, 0 unchanged, 1 removed; 2 entries\n"},
        {"an iCalendar feed",
         {{"club.ics", club1}},
         {},
         {{"club.ics", club2}},
         {"--feed", "club.ics"},
         "Sync successful: 1 added, 1 updated, 1 unchanged, 2 removed; 3 entries\n"},
        {"one subscription by name",
         {{"club.ics", club1}, {"office.ini", office1}},
         {{"feed", "add", "Club", "club.ics"},
          {"feed", "add", "Office", "office.ini"},
          {"sync", "--shared", "cal.dat"}},
         {{"club.ics", club2}, {"office.ini", office2}},
         {"--name", "Club"},
         "Club: Sync successful: 1 added, 1 updated, 1 unchanged, 2 removed; 5 entries\n"},
        {"every subscription",
         {{"club.ics", club1}, {"school.ics", school1}, {"office.ini", office1}},
         {{"feed", "add", "Club", "club.ics"},
          {"feed", "add", "School", "school.ics"},
          {"feed", "add", "Office", "office.ini"}},
         {{"club.ics", club2}, {"school.ics", school2}, {"office.ini", office2}},
         {},
         "Club: Sync successful: 1 added, 1 updated, 1 unchanged, 1 removed; 7 entries\n"
         "School: Sync successful: 1 added, 0 updated, 2 unchanged, 0 removed; 8 entries\n"
         "Office: Sync successful: 1 added, 1 updated, 0 unchanged, 1 removed; 8 entries\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const CProgramFolder folder;
        folder.Write("cal.dat", kEmptyEventFile);
        for (const auto& [name, text] : row.first) folder.Write(name, text);
        for (const std::vector<std::string>& command : row.setup) {
            const SResult done = folder.Run(command);
            ASSERT_EQ(done.exitCode, 0) << done.err;
        }
        std::vector<std::string> sync{"sync", "--shared", "cal.dat"};
        sync.insert(sync.end(), row.sync.begin(), row.sync.end());
        const SResult first = folder.Run(sync);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        for (const auto& [name, text] : row.second) folder.Write(name, text);
        const std::map<std::string, std::string> before = FilesOf(folder);

        std::vector<std::string> dryRun = sync;
        dryRun.push_back("--dry-run");
        const SResult dry = folder.Run(dryRun);
        EXPECT_EQ(FilesOf(folder), before);
        const SResult real = folder.Run(sync);

        EXPECT_EQ(dry.exitCode, 0) << dry.err;
        EXPECT_EQ(real.exitCode, 0) << real.err;
        EXPECT_EQ(real.out, row.said);
        std::string expected = row.said;
        for (std::size_t at = expected.find('\n'); at != std::string::npos;
             at = expected.find('\n', at + 1)) {
            expected.insert(at, " (dry run: nothing written)");
            at += std::strlen(" (dry run: nothing written)");
        }
        EXPECT_EQ(dry.out, expected);
        EXPECT_NE(folder.Read("cal.dat"), before.at("cal.dat"));
        std::printf("%s:\n%s", row.what, dry.out.c_str());
    }
}

// A feed synced again unchanged updates nothing and leaves the event file byte for byte.
TEST(CommandLineTest, AnUnchangedFeedSyncedAgainIsUnchanged) {
    std::vector<std::string> uids;
    std::string ini;
    for (int i = 0; i < 1000; ++i) {
        uids.push_back("event-" + std::to_string(i) + "@example.org");
        char guid[40];
        std::snprintf(guid, sizeof guid, "{00000000-0000-0000-0000-%012X}", i);
        ini += "[DateEntry " + std::to_string(i) + "]\nGUID=" + guid + "\nDescription=event " +
               std::to_string(i) + "\nStartDate=2024 05 01 09 00 00\n";
    }
    for (const auto& [name, text] : std::map<std::string, std::string>{
             {"feed.ics", CIcsText::Calendar(uids)}, {"feed.ini", ini}}) {
        SCOPED_TRACE(name);
        const CProgramFolder folder;
        folder.Write("cal.dat", kEmptyEventFile);
        folder.Write(name, text);
        const std::vector<std::string> sync{"sync", "--shared", "cal.dat", "--feed", name};
        const SResult first = folder.Run(sync);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        const std::optional<std::string> imported = folder.Read("cal.dat");

        const SResult again = folder.Run(sync);

        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(again.out,
                  "Sync successful: 0 added, 0 updated, 1,000 unchanged, 0 removed; 1,000 "
                  "entries\n");
        EXPECT_EQ(folder.Read("cal.dat"), imported);
    }
}

// `copy` rewrites its target under the target's lock, as a sync does: while a sync holds it,
// the copy waits its turn (exit 75) and writes nothing; writers of one target in turn never
// remove each other's staging file and leave none behind.
TEST(CommandLineTest, CopyTakesTheTargetsLockAndConcurrentCopiesAllLand) {
    const CProgramFolder folder;
    folder.Write("in.dat", kEmptyEventFile);
    folder.Write("feed.ini", kFeedAddAB);
    ASSERT_EQ(folder.Run({"sync", "--shared", "in.dat", "--feed", "feed.ini"}).exitCode, 0);
    folder.Write("out.dat", kEmptyEventFile);
    const int lock = ::open(folder.Path("out.lock").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const SResult locked = folder.Run({"copy", "in.dat", "out.dat"});
    EXPECT_EQ(locked.exitCode, 75);
    EXPECT_EQ(locked.err,
              "zelvarofeed: Can't lock event file: out.lock is held by another program; try "
              "again later\n");
    EXPECT_EQ(folder.Read("out.dat"), kEmptyEventFile);
    ::close(lock);

    // Several processes copying onto one file, each retrying while another holds the lock.
    constexpr int kWriters = 4;
    constexpr int kCopies = 10;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int failures = 0;
            for (int copy = 0; copy < kCopies; ++copy) {
                for (int attempt = 0;; ++attempt) {
                    const std::string command = std::string("cd ") + folder.Path("") + " && " +
                                                ZF_CONSOLE_PROGRAM +
                                                " copy in.dat out.dat >/dev/null 2>&1";
                    const int status = std::system(command.c_str());
                    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                    if (code == 75 && attempt < 1000) continue;
                    if (code != 0) ++failures;
                    break;
                }
            }
            ::_exit(failures > 255 ? 255 : failures);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "copies that failed";
    }
    EXPECT_EQ(folder.Read("out.dat"), folder.Read("in.dat"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path(""))) {
        const std::string name = entry.path().filename().string();
        if (name.find(".dat") != std::string::npos || name.find(".lock") != std::string::npos) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"in.dat", "out.dat"}));
}

TEST(CommandLineTest, DumpCopyAndCheckFeedReportTheSystemsReason) {
    const std::string damaged = kEmptyEventFile.substr(0, 10);
    RunCases({
        {"dump", {{"cal.dat", kEmptyEventFile}}, {"dump", "cal.dat"}, 0, ".", "^$", {}},
        {"dump --json",
         {{"cal.dat", kEmptyEventFile}},
         {"dump", "--json", "cal.dat"},
         0,
         "^\\{[^]*\\}\n?$",
         "^$",
         {}},
        {"dump of a missing file",
         {},
         {"dump", "cal.dat"},
         1,
         "^$",
         "^zelvarofeed: cannot open cal.dat: No such file or directory\n$",
         {}},
        {"dump of a folder",
         {{"d/x", ""}},
         {"dump", "d"},
         1,
         "^$",
         "cannot open d: Is a directory",
         {}},
        {"dump of a damaged file",
         {{"cal.dat", damaged}},
         {"dump", "cal.dat"},
         1,
         "^$",
         "^zelvarofeed: cause 3: An attempt was made to access cal.dat past its end\\.\n$",
         {}},
        {"copy",
         {{"in.dat", kEmptyEventFile}},
         {"copy", "in.dat", "out.dat"},
         0,
         "^$",
         "^$",
         {{"out.dat", SFileAfter::Bytes, kEmptyEventFile}}},
        {"copy of a damaged file leaves OUT alone",
         {{"in.dat", damaged}, {"out.dat", "old"}},
         {"copy", "in.dat", "out.dat"},
         1,
         "^$",
         "cause 3",
         {{"out.dat", SFileAfter::Unchanged, ""}}},
        {"copy into a missing folder",
         {{"in.dat", kEmptyEventFile}},
         {"copy", "in.dat", "no/out.dat"},
         1,
         "^$",
         "^zelvarofeed: Can't lock event file: no/out.lock: No such file or directory\n$",
         {}},
        {"check-feed clean",
         {{"feed.ini", kFeedAddAB}},
         {"check-feed", "feed.ini"},
         0,
         "^$",
         "^$",
         {}},
        {"check-feed with findings",
         {{"feed.ini", "[DateEntry 0]\nGUID=" + kGuidA + "\nBogus=1\n"}},
         {"check-feed", "feed.ini"},
         1,
         "Line 3[^]*\n1 problem found\\.\n$",
         "^$",
         {}},
        {"check-feed -q keeps the findings, drops the count",
         {{"feed.ini", "[DateEntry 0]\nGUID=" + kGuidA + "\nBogus=1\n"}},
         {"check-feed", "-q", "feed.ini"},
         1,
         "^Line 3[^\n]*\n$",
         "^$",
         {}},
        {"check-feed of a missing file",
         {},
         {"check-feed", "feed.ini"},
         2,
         "^$",
         "^zelvarofeed: cannot read the feed file feed.ini: No such file or directory\n$",
         {}},
    });
}

TEST(CommandLineTest, ALockPathThatIsNoRegularFileNamesTheCauseAndExitsOne) {
    struct SLockCase {
        const char* name;
        std::function<int(const CProgramFolder&)> make;
        const char* reason;
    };
    const std::vector<SLockCase> cases = {
        {"link to a file",
         [](const CProgramFolder& f) { return ::symlink("other.txt", f.Path("cal.lock").c_str()); },
         "a symbolic link, not a regular file"},
        {"dangling link",
         [](const CProgramFolder& f) { return ::symlink("gone", f.Path("cal.lock").c_str()); },
         "a symbolic link, not a regular file"},
        {"folder",
         [](const CProgramFolder& f) { return ::mkdir(f.Path("cal.lock").c_str(), 0700); },
         "Is a directory"},
        {"FIFO", [](const CProgramFolder& f) { return ::mkfifo(f.Path("cal.lock").c_str(), 0600); },
         "not a regular file"},
    };
    for (const SLockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CProgramFolder folder;
        folder.Write("cal.dat", kEmptyEventFile);
        folder.Write("feed.ini", kFeedAddAB);
        folder.Write("other.txt", "");
        ASSERT_EQ(c.make(folder), 0);
        const SResult result = folder.Run({"sync", "--shared", "cal.dat", "--feed", "feed.ini"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  std::string("zelvarofeed: Can't lock event file: cal.lock: ") + c.reason + "\n");
        EXPECT_EQ(folder.Read("cal.dat"), kEmptyEventFile);
    }
}

TEST(CommandLineTest, EveryCommandSaysWhyItsOutputCannotBeWritten) {
    const std::vector<std::vector<std::string>> commands = {
        {"dump", "cal.dat"},
        {"dump", "--json", "cal.dat"},
        {"check-feed", "bogus.ini"},
        {"sync", "--shared", "cal.dat", "--feed", "feed.ini"},
        {"sync", "--dry-run", "--shared", "cal.dat", "--feed", "feed.ini"},
        {"init", "new.dat"},
        {"copy", "-v", "cal.dat", "out.dat"},
        {"help"},
        {"help", "dump"},
        {"--help"},
        {"--version"},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const CProgramFolder folder;
        folder.Write("cal.dat", kEmptyEventFile);
        folder.Write("feed.ini", kFeedAddAB);
        folder.Write("bogus.ini", "[DateEntry 0]\nGUID=" + kGuidA + "\nBogus=1\n");
        const SResult result = folder.Finish(folder.Start(args, "/dev/full"));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(std::regex_search(
            result.err,
            std::regex("^zelvarofeed: cannot write [^\n]*: No space left on device\n$")))
            << result.err;
    }
}

TEST(CommandLineTest, WatchWithoutPathsSaysHowToSetThemAndExits78) {
    RunCases({
        {"no settings",
         {},
         {"watch"},
         78,
         "^$",
         "no event file or feed file is set; set both once with 'zelvarofeed watch --shared "
         "EVENTFILE --feed FEEDFILE'",
         {{"config/ZelvaroFeed/Settings.ini", SFileAfter::SizeOver16, ""}}},
        {"only the feed",
         {},
         {"watch", "--feed", "feed.ini"},
         78,
         "^$",
         "no event file or feed file is set",
         {}},
    });
}

// Each stop signal ends `watch` cleanly and soon, and the paths it was given are saved as
// absolute paths.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The settings folder, Settings.ini (which holds a feed's password) and the state files are
// their owner's alone; a settings file with a password that others may read is reported by
// `watch` at start, and made the owner's alone.
TEST(CommandLineTest, FilesThatHoldSecretsAreTheOwnersAlone) {
    const CProgramFolder folder;
    folder.Write("cal.dat", kEmptyEventFile);
    folder.Write("club.ics", CIcsText::Calendar({"u1"}));
    ASSERT_EQ(folder.Run({"sync", "--shared", "cal.dat", "--feed", "club.ics"}).exitCode, 0);
    const std::string address = "https://user:pw-Secret@127.0.0.1:1/cal.ics";
    const auto watch = [&folder](const std::vector<std::string>& args) {
        ::unlink(folder.Path("stdout.txt").c_str());  // the last run's output is no sign of life
        const pid_t pid = folder.Start(args);
        EXPECT_TRUE(folder.WaitForOutput("interval: +60 seconds\n"));
        ::kill(pid, SIGTERM);
        return folder.Finish(pid);
    };
    const SResult first =
        watch({"watch", "--shared", "cal.dat", "--feed", address, "--interval", "60"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    const std::string settingsFolder = folder.Path("config/ZelvaroFeed");
    const std::string settings = settingsFolder + "/Settings.ini";
    EXPECT_NE(folder.Read("config/ZelvaroFeed/Settings.ini").value_or("").find(address),
              std::string::npos)
        << "on Linux the password stays in the file that only its owner may read";
    std::vector<std::string> files{settings};
    for (const auto& entry : std::filesystem::directory_iterator(settingsFolder)) {
        if (entry.path().filename().string().rfind("Imported-", 0) == 0) {
            files.push_back(entry.path());
        }
    }
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(ModeOf(settingsFolder), 0700u);
    for (const std::string& file : files) EXPECT_EQ(ModeOf(file), 0600u) << file;
    std::printf("| %s | %04o |\n| %s | %04o |\n| %s | %04o |\n", "settings folder",
                ModeOf(settingsFolder), "Settings.ini", ModeOf(settings), "state file",
                ModeOf(files[1]));

    ASSERT_EQ(::chmod(settings.c_str(), 0644), 0);
    const SResult exposed = watch({"watch"});
    EXPECT_EQ(exposed.exitCode, 0);
    EXPECT_EQ(exposed.err, "zelvarofeed: the settings file \"" + settings +
                               "\" holds the feed's user name and password and other users may "
                               "read it; it is now readable by you alone\n");
    EXPECT_EQ(ModeOf(settings), 0600u);
    const SResult quiet = watch({"watch"});
    EXPECT_EQ(quiet.err, "");
}

TEST(CommandLineTest, WatchStopsCleanlyOnEachSignalAndSavesAbsolutePaths) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const CProgramFolder folder;
        folder.Write("cal.dat", kEmptyEventFile);
        folder.Write("feed.ini", kFeedAddAB);
        const pid_t pid = folder.Start(
            {"watch", "--shared", "cal.dat", "--feed", "./feed.ini", "--interval", "60"});
        ASSERT_TRUE(folder.WaitForOutput("interval: +60 seconds\n"));
        const auto sent = std::chrono::steady_clock::now();
        ::kill(pid, signal);
        const SResult result = folder.Finish(pid);
        // Ended by the signal, not by the end of the 60-second wait for the first tick.
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(50));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");

        const std::string eventPath = folder.Path("cal.dat");
        const std::string feedPath = folder.Path("feed.ini");
        EXPECT_NE(result.out.find("  event file: " + eventPath + "\n"), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("  feed file:  " + feedPath + "\n"), std::string::npos);
        EXPECT_NE(result.out.find("  mode:       add"), std::string::npos);
        EXPECT_NE(result.out.find("Settings.ini"), std::string::npos);
        EXPECT_TRUE(
            std::regex_search(result.out, std::regex("\\d\\d:\\d\\d:\\d\\d  Stopped by SIG")));
        const std::string settings = folder.Read("config/ZelvaroFeed/Settings.ini").value_or("");
        EXPECT_NE(settings.find("SharedFilePath=" + eventPath), std::string::npos) << settings;
        EXPECT_NE(settings.find("[Feed 1]"), std::string::npos) << settings;
        EXPECT_NE(settings.find("Source=" + feedPath), std::string::npos) << settings;
        EXPECT_NE(settings.find("Interval=60"), std::string::npos) << settings;
    }
}

// A script acts on the exit codes: the README lists the same ones as --help (from which the
// manual page is made), in the same words.
// libcurl is opened by a download alone: with a libcurl.so.4 that lacks libcurl's functions
// first on the library path, local work runs as ever, and a download says what is wrong.
TEST(CommandLineTest, OnlyADownloadOpensLibcurl) {
    const char* const before = std::getenv("LD_LIBRARY_PATH");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("LD_LIBRARY_PATH", ZF_FAKE_CURL_DIR, 1);
    RunCases({
        {"init",
         {},
         {"init", "cal.dat"},
         0,
         "Created the empty event file cal.dat",
         "^$",
         {{"cal.dat", SFileAfter::Bytes, kEmptyEventFile}}},
        {"check-feed of a file",
         {{"feed.ini", "[DateEntry 0]\nGUID={1}\n"}},
         {"check-feed", "feed.ini"},
         1,
         "1 problem found",
         "^$",
         {}},
        {"check-feed of an address",
         {},
         {"check-feed", "http://127.0.0.1:9/feed.ini"},
         2,
         "",
         "Can't download feed: libcurl\\.so\\.4 lacks curl_global_init",
         {}},
    });
    if (before != nullptr) {
        ::setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
    } else {
        ::unsetenv("LD_LIBRARY_PATH");
    }
}

TEST(CommandLineTest, ReadmeListsTheExitCodesOfTheHelp) {
    const CProgramFolder folder;
    const SResult help = folder.Run({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    std::map<int, std::string> fromHelp;
    const std::string block = help.out.substr(help.out.find("Exit codes:\n"));
    const std::regex helpRow("\n  (\\d+) +([^\n]+)");
    for (std::sregex_iterator it(block.begin(), block.end(), helpRow), end; it != end; ++it) {
        fromHelp[std::stoi((*it)[1])] = (*it)[2];
    }

    const std::vector<std::uint8_t> bytes = CTempFolder::ReadBytes(ZF_README);
    std::string readme(bytes.begin(), bytes.end());
    readme.erase(std::remove(readme.begin(), readme.end(), '`'), readme.end());
    std::map<int, std::string> fromReadme;
    const std::regex readmeRow("\n\\| (\\d+) \\| ([^|\n]+) \\|");
    for (std::sregex_iterator it(readme.begin(), readme.end(), readmeRow), end; it != end; ++it) {
        fromReadme[std::stoi((*it)[1])] = (*it)[2];
    }
    std::vector<int> codes;
    for (const auto& [code, text] : fromHelp) codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 75, 78})) << help.out;
    EXPECT_EQ(fromReadme, fromHelp);
}

// The first tick syncs; the ticks after it find nothing changed, which is printed once.
TEST(CommandLineTest, WatchPrintsOneLinePerChangeOfStatus) {
    const CProgramFolder folder;
    folder.Write("cal.dat", kEmptyEventFile);
    folder.Write("feed.ini", kFeedAddAB);
    const pid_t pid =
        folder.Start({"watch", "--shared", "cal.dat", "--feed", "feed.ini", "--interval", "5"});
    // The first tick that finds nothing changed prints its line; the ones after it, for which
    // the test leaves room, must not. A slow machine may run fewer of them, never more lines.
    const bool synced = folder.WaitForOutput("Sync successful: 2 added") &&
                        folder.WaitForOutput("Nothing changed, not syncing\n");
    std::this_thread::sleep_for(std::chrono::seconds(11));
    ::kill(pid, SIGTERM);
    const SResult result = folder.Finish(pid);
    ASSERT_TRUE(synced) << result.out << result.err;
    EXPECT_EQ(result.exitCode, 0);
    const std::regex stamped(
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  Sync successful: 2 added, 0 updated, 0 "
        "unchanged, 0 "
        "removed; 2 entries\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  Nothing changed, not "
        "syncing\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  Stopped by SIGTERM\n$");
    EXPECT_TRUE(std::regex_search(result.out, stamped)) << result.out;
    EXPECT_EQ(result.out.find("Syncing..."), std::string::npos);
}

// A change of the feed file is synced long before the first tick of an hour's interval: the
// folder's change notification brings the check forward, and the event file's own replace
// beside the feed brings no second sync. A feed whose folder does not exist is left to the
// timer, which -v says once.
TEST(CommandLineTest, WatchSyncsAChangedFeedOnItsNotification) {
    const CProgramFolder folder;
    folder.Write("cal.dat", kEmptyEventFile);
    const pid_t pid =
        folder.Start({"watch", "--shared", "cal.dat", "--feed", "feed.ini", "--interval", "3600"});
    ASSERT_TRUE(folder.WaitForOutput("interval: +3600 seconds\n"));
    folder.Write("feed.ini", kFeedAddAB);
    const bool synced = folder.WaitForOutput("Sync successful: 2 added");
    folder.Write("feed.ini.bak", kFeedUpdateAddRemove);  // not the feed: no check
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ::kill(pid, SIGTERM);
    const SResult result = folder.Finish(pid);
    ASSERT_TRUE(synced) << result.out << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::regex once(
        "Sync successful: 2 added, 0 updated, 0 unchanged, 0 removed; 2 entries\n"
        "[^\n]*Stopped by SIGTERM\n$");
    EXPECT_TRUE(std::regex_search(result.out, once)) << result.out;
    EXPECT_EQ(result.out.find("No change notification"), std::string::npos) << result.out;

    const CProgramFolder missing;
    missing.Write("cal.dat", kEmptyEventFile);
    const std::string feed = missing.Path("gone/feed.ini");
    const pid_t watching =
        missing.Start({"watch", "-v", "--shared", "cal.dat", "--feed", feed, "--interval", "5"});
    const bool ticked = missing.WaitForOutput("Can't access feed file") &&
                        missing.WaitForOutput("Can't access feed file[^]*Can't access feed file");
    ::kill(watching, SIGTERM);
    const SResult unwatched = missing.Finish(watching);
    ASSERT_TRUE(ticked) << unwatched.out << unwatched.err;
    const std::string line = "No change notification for " + missing.Path("gone") +
                             ": No such file or directory; checking every 5 seconds\n";
    const std::size_t first = unwatched.out.find(line);
    EXPECT_NE(first, std::string::npos) << unwatched.out;
    EXPECT_EQ(unwatched.out.find(line, first + 1), std::string::npos) << unwatched.out;
}

}  // namespace

namespace {

// A feed of one entry whose GUID ends in `n` and whose description is `text`.
std::string FeedOfOne(int n, const std::string& text) {
    return "[DateEntry 0]\nGUID={00000000-0000-0000-0000-00000000000" + std::to_string(n) +
           "}\nDescription=" + text + "\nStartDate=2024 05 01 09 00 00\n";
}

}  // namespace

// Several subscriptions, each on an hour's interval: a change of one file syncs that
// subscription alone, long before the first tick. Two feeds lie beside the event file, whose
// own replaces bring no check; the third lies in a folder of its own. Before its file is
// written a subscription's check would say "Can't access feed file", so any check that a
// change of another one brought would show.
TEST(CommandLineTest, WatchSyncsTheChangedSubscriptionAlone) {
    const CProgramFolder folder;
    folder.Write("cal.dat", kEmptyEventFile);
    folder.Write("other/.keep", "");
    const std::vector<std::pair<std::string, std::string>> feeds = {
        {"One", "one.ini"}, {"Two", "two.ini"}, {"Three", "other/three.ini"}};
    for (const auto& [name, file] : feeds) {
        const SResult added =
            folder.Run({"feed", "add", name, folder.Path(file), "--interval", "3600"});
        ASSERT_EQ(added.exitCode, 0) << added.err;
    }
    const pid_t pid = folder.Start({"watch", "--shared", "cal.dat"});
    ASSERT_TRUE(folder.WaitForOutput("mode: +add"));
    folder.Write("one.ini", FeedOfOne(1, "one"));
    const bool one = folder.WaitForOutput("One: Sync successful: 1 added");
    folder.Write("other/three.ini", FeedOfOne(3, "three"));
    const bool three = one && folder.WaitForOutput("Three: Sync successful: 1 added");
    folder.Write("two.ini", FeedOfOne(2, "two"));
    const bool two = three && folder.WaitForOutput("Two: Sync successful: 1 added");
    // Room for a late check that the last replace of the event file would bring.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ::kill(pid, SIGTERM);
    const SResult result = folder.Finish(pid);
    ASSERT_TRUE(one && three && two) << result.out << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::regex each(
        "One: Sync successful: 1 added[^\n]*; 1 entry\n[^\n]*Three: Sync successful: 1 "
        "added[^\n]*; 2 entries\n[^\n]*Two: Sync successful: 1 added[^\n]*; 3 entries\n"
        "[^\n]*Stopped by SIGTERM\n$");
    EXPECT_TRUE(std::regex_search(result.out, each)) << result.out;
}
