#include "app/FeedSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/PlatformWrapper.h"
#include "support/FakePlatform.h"
#include "support/FeedFiles.h"

namespace {

// The calendar's two keys; a subscription has a section of its own.
const std::string kFreshFile =
    "[Settings]\r\n"
    "SyncMode=0\r\n"
    "SharedFilePath=\r\n";

void ExpectDefaults(const CFeedSettings& settings) {
    EXPECT_EQ(settings.SharedFilePath, "");
    EXPECT_EQ(settings.FeedFilePath, "");
    EXPECT_EQ(settings.SyncMode, 0);
    EXPECT_EQ(settings.CheckFeedInterval, 30);
    EXPECT_EQ(settings.LastFeedFileTime, CDateTime(2000, 1, 1));
}

// A platform that keeps secrets as Windows does, with a reversible stand-in for DPAPI.
class CSecretKeepingPlatform : public CPlatformWrapper {
public:
    CSecretKeepingPlatform() : CPlatformWrapper(CPlatform::Default()) {}
    bool ProtectSecret(const std::string& secret, std::string& stored) override {
        stored = "sealed:" + std::string(secret.rbegin(), secret.rend());
        return true;
    }
    bool UnprotectSecret(const std::string& stored, std::string& secret) override {
        if (stored.rfind("sealed:", 0) != 0) return false;
        secret.assign(stored.rbegin(), stored.rend() - 7);
        return true;
    }
};

// Where the system keeps secrets, the password of a feed address never reaches the file in
// clear: the address is stored without it, the password sealed beside it, and loading puts
// it back. An address without a password, or a path, stores no sealed key.
TEST(FeedSettingsTest, AFeedPasswordIsSealedWhereTheSystemKeepsSecrets) {
    CFeedFiles folder;
    CSecretKeepingPlatform platform;
    CFeedSettings settings(platform);
    settings.FeedFilePath = "https://me:pa55word@example.org/cal.ics";
    ASSERT_TRUE(settings.SaveSettings(folder.Path("Settings.ini")));
    const std::string text = folder.Read("Settings.ini");
    EXPECT_EQ(text.find("pa55word"), std::string::npos) << text;
    EXPECT_NE(text.find("[Feed 1]\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Source=https://me@example.org/cal.ics\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SourcePasswordProtected=sealed:drow55ap\r\n"), std::string::npos) << text;

    CFeedSettings loaded(platform);
    ASSERT_TRUE(loaded.LoadSettings(folder.Path("Settings.ini")));
    EXPECT_EQ(loaded.FeedFilePath, "https://me:pa55word@example.org/cal.ics");

    loaded.FeedFilePath = "https://example.org/open.ics";
    ASSERT_TRUE(loaded.SaveSettings(""));
    EXPECT_EQ(folder.Read("Settings.ini").find("PasswordProtected"), std::string::npos);
    CFeedSettings plain(platform);
    ASSERT_TRUE(plain.LoadSettings(folder.Path("Settings.ini")));
    EXPECT_EQ(plain.FeedFilePath, "https://example.org/open.ics");
}

// The previous version sealed its one feed's password beside FeedFilePath; the upgrade to a
// subscription keeps it sealed, in the subscription's own section.
TEST(FeedSettingsTest, ASealedPasswordSurvivesTheUpgradeToASubscription) {
    CFeedFiles folder;
    CSecretKeepingPlatform platform;
    folder.Write("Settings.ini",
                 "[Settings]\r\nSharedFilePath=/cal.dat\r\n"
                 "FeedFilePath=https://me@example.org/cal.ics\r\n"
                 "FeedPasswordProtected=sealed:drow55ap\r\n");
    CFeedSettings settings(platform);
    ASSERT_TRUE(settings.LoadSettings(folder.Path("Settings.ini")));
    ASSERT_EQ(settings.Subscriptions.Items.size(), 1u);
    EXPECT_EQ(settings.Subscriptions.Items[0].Source, "https://me:pa55word@example.org/cal.ics");
    ASSERT_TRUE(settings.SaveSettings(""));
    const std::string text = folder.Read("Settings.ini");
    EXPECT_EQ(text.find("pa55word"), std::string::npos) << text;
    EXPECT_EQ(text.find("FeedPasswordProtected"), std::string::npos) << text;
    EXPECT_NE(text.find("SourcePasswordProtected=sealed:drow55ap\r\n"), std::string::npos) << text;
}

TEST(FeedSettingsTest, FirstStartWritesTheDefaultsInHashOrder) {
    CFeedFiles folder;
    CFeedSettings settings(CPlatform::Default());
    EXPECT_FALSE(settings.LoadSettings(folder.Path("Settings.ini")));
    ExpectDefaults(settings);
    // The load cached "Settings" as a section without keys; the save must still create it.
    ASSERT_TRUE(settings.SaveSettings(""));
    EXPECT_EQ(folder.Read("Settings.ini"), kFreshFile);
}

TEST(FeedSettingsTest, FailedLoadResetsEveryMember) {
    CFeedFiles folder;
    CFeedSettings settings(CPlatform::Default());
    settings.SharedFilePath = "x";
    settings.FeedFilePath = "y";
    settings.SyncMode = 1;
    settings.CheckFeedInterval = 99;
    settings.LastFeedFileTime = CDateTime(2024, 5, 17);
    EXPECT_FALSE(settings.LoadSettings(folder.Path("missing.ini")));
    ExpectDefaults(settings);
}

struct LoadCase {
    const char* name;
    std::string file;
    std::string sharedFilePath;
    std::int32_t syncMode;
    std::int32_t checkFeedInterval;
    CDateTime lastFeedFileTime;
};

TEST(FeedSettingsTest, ReadsValuesWithTheirDefaults) {
    const CDateTime y2k(2000, 1, 1);
    const LoadCase cases[] = {
        {"empty file", "", "", 0, 30, y2k},
        {"empty values",
         "[Settings]\nSharedFilePath=\nSyncMode=\nCheckFeedInterval=\n"
         "LastFeedFileTime=\n",
         "", 0, 30, y2k},
        {"values",
         "[Settings]\nSharedFilePath=C:\\\\Cal\\\\events.dat\nSyncMode=2\n"
         "CheckFeedInterval=2\nLastFeedFileTime=2024 05 17 08 30 15\n",
         "C:\\Cal\\events.dat", 2, 2, CDateTime(2024, 5, 17, 8, 30, 15)},
        {"letters read as 0, not as the default",
         "[Settings]\nSyncMode=replace\n"
         "CheckFeedInterval=often\n",
         "", 0, 0, y2k},
        {"negative interval kept", "[Settings]\nCheckFeedInterval=-4\n", "", 0, -4, y2k},
        {"unreadable time is the new-value time", "[Settings]\nLastFeedFileTime=soon\n", "", 0, 30,
         CDateTime()},
        {"other section name", "[settings]\nSyncMode=1\n", "", 0, 30, y2k},
        {"spaced header", "[ Settings ]\nSyncMode=1\n", "", 0, 30, y2k},
    };
    for (const LoadCase& c : cases) {
        CFeedFiles folder;
        CFeedSettings settings(CPlatform::Default());
        EXPECT_TRUE(settings.LoadSettings(folder.Write("Settings.ini", c.file))) << c.name;
        EXPECT_EQ(settings.SharedFilePath, c.sharedFilePath) << c.name;
        EXPECT_EQ(settings.FeedFilePath, "") << c.name;
        EXPECT_EQ(settings.SyncMode, c.syncMode) << c.name;
        EXPECT_EQ(settings.CheckFeedInterval, c.checkFeedInterval) << c.name;
        EXPECT_EQ(settings.LastFeedFileTime.FormatStorage(), c.lastFeedFileTime.FormatStorage())
            << c.name;
    }
}

TEST(FeedSettingsTest, PathsWithBackslashesRoundTripDoubled) {
    CFeedFiles folder;
    const std::string path = folder.Path("Settings.ini");
    CFeedSettings written(CPlatform::Default());
    written.LoadSettings(path);
    written.SharedFilePath = "C:\\Users\\me\\Calendar\\events.dat";
    written.FeedFilePath = "\\\\server\\share\\feed.ini";
    written.SyncMode = 1;
    written.CheckFeedInterval = 5;
    written.LastFeedFileTime = CDateTime(2024, 5, 17, 6, 7, 8);
    ASSERT_TRUE(written.SaveSettings(""));
    const std::string text = folder.Read("Settings.ini");
    EXPECT_NE(text.find("SharedFilePath=C:\\\\Users\\\\me\\\\Calendar\\\\events.dat\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[Feed 1]\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Source=\\\\\\\\server\\\\share\\\\feed.ini\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("LastFeedFileTime=2024 05 17 06 07 08\r\n"), std::string::npos) << text;

    CFeedSettings read(CPlatform::Default());
    ASSERT_TRUE(read.LoadSettings(path));
    EXPECT_EQ(read.SharedFilePath, written.SharedFilePath);
    EXPECT_EQ(read.FeedFilePath, written.FeedFilePath);
    EXPECT_EQ(read.SyncMode, 1);
    EXPECT_EQ(read.CheckFeedInterval, 5);
    EXPECT_EQ(read.LastFeedFileTime, written.LastFeedFileTime);
}

TEST(FeedSettingsTest, UnknownKeysAndSectionsSurviveASave) {
    CFeedFiles folder;
    const std::string path =
        folder.Write("Settings.ini", "[Mine]\nColour=blue\n[Settings]\nSyncMode=1\nExtra=keep\n");
    CFeedSettings settings(CPlatform::Default());
    ASSERT_TRUE(settings.LoadSettings(path));
    ASSERT_TRUE(settings.SaveSettings(""));
    CIniDocument reread;
    ASSERT_TRUE(reread.Load(path));
    EXPECT_EQ(reread.GetString("Mine", "Colour", ""), "blue");
    EXPECT_EQ(reread.GetString("Settings", "Extra", ""), "keep");
    EXPECT_EQ(reread.GetInt("Settings", "SyncMode", -1), 1);
}

TEST(FeedSettingsTest, SaveToAnotherPathIsRememberedForTheNext) {
    CFeedFiles folder;
    CFeedSettings settings(CPlatform::Default());
    settings.LoadSettings("");
    ASSERT_TRUE(settings.SaveSettings(folder.Path("a.ini")));
    settings.SyncMode = 1;
    ASSERT_TRUE(settings.SaveSettings(""));
    EXPECT_NE(folder.Read("a.ini").find("SyncMode=1\r\n"), std::string::npos);
}

// --- Settings folder and start-up ---

class CAppDataPlatform : public CFakePlatform {
public:
    bool GetAppDataFolder(std::string& folder) override {
        if (!m_hasAppData) return false;
        folder = m_appData;
        return true;
    }
    bool m_hasAppData = true;
    std::string m_appData;
};

TEST(FeedSettingsTest, SettingsFolderIsCreatedUnderTheApplicationData) {
    CFeedFiles folder;
    CAppDataPlatform platform;
    const char separator = platform.PathSeparator();
    for (const std::string& appData :
         {folder.Path("roaming"), folder.Path("roaming") + separator}) {
        platform.m_appData = appData;
        std::string settingsFolder;
        ASSERT_TRUE(CFeedSettings::GetSettingsFolder(platform, settingsFolder)) << appData;
        EXPECT_EQ(settingsFolder, folder.Path("roaming") + separator + "ZelvaroFeed" + separator);
        // The application-data folder itself is not made: one level only.
        EXPECT_FALSE(folder.Exists("roaming")) << appData;
    }
    ASSERT_TRUE(platform.CreateDirectory(folder.Path("roaming")));
    std::string settingsFolder;
    ASSERT_TRUE(CFeedSettings::GetSettingsFolder(platform, settingsFolder));
    EXPECT_TRUE(platform.FileExists(settingsFolder));
    EXPECT_EQ(CFeedSettings::GetSettingsFile(settingsFolder), settingsFolder + "Settings.ini");
}

TEST(FeedSettingsTest, NoApplicationDataFolderMeansDefaultsKeptNowhere) {
    CAppDataPlatform platform;
    platform.m_hasAppData = false;
    std::string folder = "stale";
    EXPECT_FALSE(CFeedSettings::GetSettingsFolder(platform, folder));
    EXPECT_EQ(folder, "");
    EXPECT_EQ(CFeedSettings::GetSettingsFile(folder), "");

    CFeedSettings settings(platform);
    settings.LoadAtStartup(folder);
    ExpectDefaults(settings);
    EXPECT_FALSE(settings.SaveSettings(""));
}

TEST(FeedSettingsTest, StartupCreatesAMissingFileWithTheDefaults) {
    CFeedFiles folder;
    CFeedSettings settings(CPlatform::Default());
    settings.LoadAtStartup(folder.Folder());
    ExpectDefaults(settings);
    EXPECT_EQ(folder.Read("Settings.ini"), kFreshFile);
}

TEST(FeedSettingsTest, ExistingFileItCannotOpenIsLeftAloneAtStartAndOnExit) {
    CFeedFiles folder;
    const std::string content = "[Settings]\r\nSyncMode=1\r\nFeedFilePath=C:\\\\feed.ini\r\n";
    const std::string path = folder.Write("Settings.ini", content);
    CFeedSettings settings(CPlatform::Default());
    {
        const std::unique_ptr<CFile> holder =
            CPlatform::Current().OpenFile(path, EFileOpen::ReadExclusive);
        ASSERT_NE(holder, nullptr);
        settings.LoadAtStartup(folder.Folder());
        ExpectDefaults(settings);
    }
    EXPECT_EQ(folder.Read("Settings.ini"), content);
    EXPECT_TRUE(settings.IsFileLeftAlone());

    // The other program has let go by the time this one closes.
    settings.SharedFilePath = "cal.dat";
    EXPECT_FALSE(settings.SaveSettings(""));
    EXPECT_EQ(folder.Read("Settings.ini"), content);

    CFeedSettings later(CPlatform::Default());
    later.LoadAtStartup(folder.Folder());
    EXPECT_FALSE(later.IsFileLeftAlone());
    EXPECT_EQ(later.SyncMode, 1);
}

TEST(FeedSettingsTest, FolderWhereTheFileBelongsIsLeftAlone) {
    CFeedFiles folder;
    ASSERT_TRUE(CPlatform::Current().CreateDirectory(folder.Path("Settings.ini")));
    CFeedSettings settings(CPlatform::Default());
    settings.LoadAtStartup(folder.Folder());
    ExpectDefaults(settings);
    EXPECT_TRUE(settings.IsFileLeftAlone());
    EXPECT_FALSE(settings.SaveSettings(""));
}

TEST(FeedSettingsTest, FileWithAUtf8ByteOrderMarkIsRead) {
    CFeedFiles folder;
    folder.Write(
        "Settings.ini",
        "\xEF\xBB\xBF[Settings]\r\nSyncMode=1\r\nFeedFilePath=C:\\\\Caf\xC3\xA9\\\\f.ini\r\n");
    CFeedSettings settings(CPlatform::Default());
    settings.LoadAtStartup(folder.Folder());
    EXPECT_FALSE(settings.IsFileLeftAlone());
    EXPECT_EQ(settings.SyncMode, 1);
    EXPECT_EQ(settings.FeedFilePath, "C:\\Caf\xE9\\f.ini");
}

TEST(FeedSettingsTest, StartupReadsAnExistingFile) {
    CFeedFiles folder;
    const std::string content = "[Settings]\r\nSyncMode=1\r\n";
    folder.Write("Settings.ini", content);
    CFeedSettings settings(CPlatform::Default());
    settings.LoadAtStartup(folder.Folder());
    EXPECT_EQ(settings.SyncMode, 1);
    EXPECT_EQ(folder.Read("Settings.ini"), content);
}

}  // namespace
