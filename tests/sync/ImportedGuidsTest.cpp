#include "sync/ImportedGuids.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/TempFolder.h"

namespace {

const std::string kA = "{00000000-0000-0000-0000-00000000000A}";
const std::string kB = "{00000000-0000-0000-0000-00000000000B}";

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(ImportedGuidsTest, SavedListReadsBackOnlyForItsOwner) {
    CTempFolder folder;
    ASSERT_FALSE(folder.GetPath().empty());
    CPlatform& platform = CPlatform::Default();
    const std::string path = folder.File("Imported.txt");
    std::vector<std::string> read{"stale"};
    EXPECT_EQ(CImportedGuids::Load(platform, path, "owner", read), EStateLoad::Missing);
    EXPECT_TRUE(read.empty());
    const std::vector<std::string> guids = {kA, kB};
    ASSERT_TRUE(CImportedGuids::Save(platform, path, "owner", guids));
    EXPECT_EQ(CImportedGuids::Load(platform, path, "owner", read), EStateLoad::Loaded);
    EXPECT_EQ(read, guids);
    EXPECT_EQ(CImportedGuids::Load(platform, path, "other", read), EStateLoad::Damaged);
    EXPECT_TRUE(read.empty());
    ASSERT_TRUE(CImportedGuids::Save(platform, path, "owner", {}));
    EXPECT_EQ(CImportedGuids::Load(platform, path, "owner", read), EStateLoad::Loaded);
    EXPECT_TRUE(read.empty());
}

// Only a file that passes the check names anything; the form earlier versions wrote (GUID
// lines alone) is the one exception, and only while every line is a GUID.
TEST(ImportedGuidsTest, AFileThatFailsTheCheckNamesNothing) {
    CTempFolder folder;
    ASSERT_FALSE(folder.GetPath().empty());
    CPlatform& platform = CPlatform::Default();
    const std::string good = CImportedGuids::Text("owner", {kA, kB});
    std::string edited = good;
    edited.replace(edited.find(kB), kB.size(), "{00000000-0000-0000-0000-0000000000FF}");
    const struct {
        const char* what;
        std::string text;
        EStateLoad result;
        std::vector<std::string> guids;
    } cases[] = {
        {"intact", good, EStateLoad::Loaded, {kA, kB}},
        {"cut in the body", good.substr(0, good.size() - 5), EStateLoad::Damaged, {}},
        {"cut in the header", good.substr(0, 20), EStateLoad::Damaged, {}},
        {"a GUID changed", edited, EStateLoad::Damaged, {}},
        {"another owner's", CImportedGuids::Text("other", {kA}), EStateLoad::Damaged, {}},
        {"garbage",
         "\x7F"
         "ELF\x02\x01\x01\n" +
             kA + "\n",
         EStateLoad::Damaged,
         {}},
        {"an earlier version's", kA + "\n" + kB + "\n", EStateLoad::Loaded, {kA, kB}},
        {"an earlier version's, cut in a GUID",
         kA + "\n" + kB.substr(0, 9),
         EStateLoad::Damaged,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.File("state.txt");
        CTempFolder::WriteBytes(path, Bytes(c.text));
        std::vector<std::string> read;
        EXPECT_EQ(CImportedGuids::Load(platform, path, "owner", read), c.result);
        EXPECT_EQ(read, c.guids);
    }
}

#ifndef _WIN32
// A link, a folder or a device at the state path is neither read nor written through.
TEST(ImportedGuidsTest, OnlyARegularFileIsReadOrReplaced) {
    CTempFolder folder;
    ASSERT_FALSE(folder.GetPath().empty());
    CPlatform& platform = CPlatform::Default();
    const std::string target = folder.File("precious.txt");
    CTempFolder::WriteBytes(target, Bytes(CImportedGuids::Text("owner", {kA})));
    const std::string link = folder.File("link.txt");
    std::filesystem::create_symlink(target, link);
    const std::string dir = folder.File("dir.txt");
    std::filesystem::create_directory(dir);
    for (const std::string& path : {link, dir, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        std::vector<std::string> read;
        EXPECT_EQ(CImportedGuids::Load(platform, path, "owner", read), EStateLoad::NotAFile);
        EXPECT_TRUE(read.empty());
        EXPECT_FALSE(CImportedGuids::Save(platform, path, "owner", {kB}));
    }
    EXPECT_EQ(CTempFolder::ReadBytes(target), Bytes(CImportedGuids::Text("owner", {kA})));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}
#endif

// The state belongs to one feed in one event file; an address's user name and password do
// not name it, and the name earlier versions gave it (password included) is known.
TEST(ImportedGuidsTest, OneStateFilePerFeedAndEventFile) {
    const std::string a = CImportedGuids::StatePath("/cfg/", "/f/club.ics", "/c/cal.dat");
    EXPECT_EQ(a.rfind("/cfg/Imported-", 0), 0u);
    EXPECT_EQ(a.size(), std::string("/cfg/Imported-0123456789abcdef.txt").size());
    EXPECT_EQ(a, CImportedGuids::StatePath("/cfg/", "/f/club.ics", "/c/cal.dat"));
    EXPECT_EQ(a, CImportedGuids::EarlierStatePath("/cfg/", "/f/club.ics", "/c/cal.dat"));
    EXPECT_NE(a, CImportedGuids::StatePath("/cfg/", "/f/club.ics", "/c/other.dat"));
    EXPECT_NE(a, CImportedGuids::StatePath("/cfg/", "/f/school.ics", "/c/cal.dat"));
    EXPECT_EQ(CImportedGuids::StatePath("", "/f/club.ics", "/c/cal.dat"), "");

    const std::string plain = "https://example.org/club.ics";
    const std::string withOld = "https://me:old@example.org/club.ics";
    const std::string withNew = "https://me:new@example.org/club.ics";
    const std::string state = CImportedGuids::StatePath("/cfg/", plain, "/c/cal.dat");
    EXPECT_EQ(CImportedGuids::StatePath("/cfg/", withOld, "/c/cal.dat"), state);
    EXPECT_EQ(CImportedGuids::StatePath("/cfg/", withNew, "/c/cal.dat"), state);
    EXPECT_NE(CImportedGuids::EarlierStatePath("/cfg/", withOld, "/c/cal.dat"), state);
    EXPECT_NE(CImportedGuids::EarlierStatePath("/cfg/", withOld, "/c/cal.dat"),
              CImportedGuids::EarlierStatePath("/cfg/", withNew, "/c/cal.dat"));
}

TEST(ImportedGuidsTest, GoneAreThoseTheFeedNoLongerHoldsAndTheUnionKeepsBoth) {
    CStringArray removals;
    removals.Add("{R}");
    CImportedGuids::AddGone({"{A}", "{B}", "{C}"}, {"{C}", "{D}", "{A}"}, removals);
    ASSERT_EQ(removals.GetSize(), 2);
    EXPECT_EQ(removals[0], "{R}");
    EXPECT_EQ(removals[1], "{B}");
    EXPECT_EQ(CImportedGuids::Union({"{A}", "{B}"}, {"{C}", "{A}", "{D}"}),
              (std::vector<std::string>{"{A}", "{B}", "{C}", "{D}"}));
}

}  // namespace
