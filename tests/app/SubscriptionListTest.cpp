#include "app/SubscriptionList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FeedSettings.h"
#include "ini/IniDocument.h"
#include "platform/Platform.h"
#include "support/FeedFiles.h"

namespace {

// One line per subscription with what the table compares.
std::string Summary(const CSubscription& s) {
    std::string text = s.Name + " <" + s.Source + "> " + (s.Enabled ? "on" : "off") + " " +
                       std::to_string(s.Interval) + "s";
    if (!s.Color.empty()) text += " color=" + s.Color;
    if (!s.Category.empty()) text += " category=" + s.Category;
    if (s.Reminder) text += " reminder=" + std::to_string(*s.Reminder);
    if (s.AllDayReminder) text += " all-day=" + std::to_string(*s.AllDayReminder);
    if (s.IgnoreAlarms) text += " ignore-alarms";
    if (s.IgnoreDescription) text += " ignore-description";
    if (!s.CaFile.empty()) text += " ca=" + s.CaFile;
    if (!s.ETag.empty()) text += " etag=" + s.ETag;
    if (!s.Sha256.empty()) text += " sha=" + s.Sha256;
    if (s.LastFeedFileTime != CDateTime(2000, 1, 1)) {
        text += " time=" + s.LastFeedFileTime.FormatStorage();
    }
    for (const auto& [key, stored] : s.OtherKeys) text += " " + key + "=" + stored;
    return text;
}

std::vector<std::string> Summaries(const CSubscriptionList& list) {
    std::vector<std::string> lines;
    for (const CSubscription& s : list.Items) lines.push_back(Summary(s));
    return lines;
}

struct SListCase {
    const char* name;
    std::string text;
    std::vector<std::string> expected;
    bool upgraded;
};

// Each text read, saved and read again: the same subscriptions, the sections "Feed 1" .. "Feed
// n" alone, no feed key left in "Settings", the calendar's keys and unknown sections kept.
TEST(SubscriptionListTest, SettingsTextsReadSaveAndReadBack) {
    const SListCase cases[] = {
        {"new form in the order of N",
         "[Settings]\nSharedFilePath=C:\\\\cal.dat\nSyncMode=0\n"
         "[Feed 10]\nName=League\nSource=https://league.example/fixtures.ics\nInterval=900\n"
         "[Feed 2]\nName=School\nSource=C:\\\\feeds\\\\school.ics\nEnabled=0\nColor=teal\n"
         "Category=School\nReminder=15\nAllDayReminder=720\nIgnoreAlarms=1\n"
         "IgnoreDescription=1\nCaFile=ca.pem\n",
         {"School <C:\\feeds\\school.ics> off 30s color=teal category=School reminder=15 "
          "all-day=720 ignore-alarms ignore-description ca=ca.pem",
          "League <https://league.example/fixtures.ics> on 900s"},
         false},
        {"previous version's file feed",
         "[Settings]\nSharedFilePath=C:\\\\cal.dat\nFeedFilePath=C:\\\\feeds\\\\club.ics\n"
         "CheckFeedInterval=45\nLastFeedFileTime=2026 11 02 10 20 30\nSyncMode=1\n",
         {"club <C:\\feeds\\club.ics> on 45s time=2026 11 02 10 20 30"},
         true},
        {"previous version's address, credentials and port not in the name",
         "[Settings]\nFeedFilePath=https://me:pw@cal.example.org:8443/a/b.ics?x=1\n"
         "FeedETag=\"v7\"\nFeedSha256=abc\nFeedCaFile=/etc/ca.pem\nCheckFeedInterval=120\n",
         {"cal.example.org <https://me:pw@cal.example.org:8443/a/b.ics?x=1> on 120s "
          "ca=/etc/ca.pem etag=\"v7\" sha=abc"},
         true},
        {"previous version without a feed: nothing to take over",
         "[Settings]\nFeedFilePath=\nCheckFeedInterval=45\n",
         {},
         false},
        {"subscription sections win over the previous version's keys",
         "[Settings]\nFeedFilePath=old.ics\n[Feed 1]\nName=New\nSource=new.ics\n",
         {"New <new.ics> on 30s"},
         false},
        {"duplicate and missing names",
         "[Feed 1]\nName=Club\nSource=a.ics\n[Feed 2]\nName=club\nSource=b.ics\n"
         "[Feed 3]\nSource=/x/club.ics\n[Feed 4]\nName=Club (2)\nSource=d.ics\n",
         {"Club <a.ics> on 30s", "club (2) <b.ics> on 30s", "club (3) </x/club.ics> on 30s",
          "Club (2) (2) <d.ics> on 30s"},
         false},
        {"damaged sections: no source dropped, other names no subscriptions, bad numbers",
         "[Feed 1]\nName=Empty\n[Feed x]\nSource=kept.ics\n[Feed 2]\nSource=ok.ics\n"
         "Interval=often\nReminder=soon\nEnabled=\nLastFeedFileTime=garbage\n",
         {"ok <ok.ics> on 0s time=" + CDateTime().FormatStorage()},
         false},
        {"unknown keys kept",
         "[Feed 7]\nName=Mine\nSource=m.ics\nNote=Tuesday\\\\s\nNote=last wins\n",
         {"Mine <m.ics> on 30s Note=last wins"},
         false},
    };
    for (const SListCase& c : cases) {
        CIniDocument document;
        document.Parse(c.text);
        CSubscriptionList list;
        EXPECT_EQ(list.Read(document, "Settings"), c.upgraded) << c.name;
        EXPECT_EQ(Summaries(list), c.expected) << c.name;

        list.Write(document, "Settings");
        std::vector<std::string> feedSections;
        for (const std::string& name : document.GetSectionNames()) {
            if (name.starts_with("Feed ") && name != "Feed x") feedSections.push_back(name);
        }
        std::vector<std::string> numbered;
        for (std::size_t i = 1; i <= c.expected.size(); ++i) {
            numbered.push_back("Feed " + std::to_string(i));
        }
        EXPECT_EQ(feedSections, numbered) << c.name;
        for (const char* key : {"FeedFilePath", "CheckFeedInterval", "LastFeedFileTime",
                                "FeedCaFile", "FeedETag", "FeedSha256"}) {
            EXPECT_FALSE(document.HasKey("Settings", key)) << c.name << " " << key;
        }
        if (c.text.find("[Feed x]") != std::string::npos) {
            EXPECT_EQ(document.GetString("Feed x", "Source", ""), "kept.ics") << c.name;
        }
        if (c.text.find("SharedFilePath") != std::string::npos) {
            EXPECT_EQ(document.GetString("Settings", "SharedFilePath", ""), "C:\\cal.dat");
        }

        std::string saved;
        document.GetText(saved);
        CIniDocument reread;
        reread.Parse(saved);
        CSubscriptionList again;
        EXPECT_FALSE(again.Read(reread, "Settings")) << c.name;
        EXPECT_EQ(Summaries(again), c.expected) << c.name << "\n" << saved;
    }
}

TEST(SubscriptionListTest, StateAndAppliedChoicesRoundTrip) {
    CSubscriptionList list;
    CSubscription& s = list.Items.emplace_back();
    s.Name = "Shifts";
    s.Source = "https://example.org/shifts.ics";
    s.LastSync = CDateTime(2026, 12, 11, 9, 30, 0);
    s.LastStatus = "Can't download feed: HTTP 503";
    s.Imported = 42;
    s.Applied.BgColor = CImportChoices::ParseColor("#102030");
    s.Applied.Category = "Work|late";
    s.Applied.AllDayReminder = 0;
    s.Applied.IgnoreAlarms = true;
    CIniDocument document;
    list.Write(document, "Settings");
    CSubscriptionList read;
    read.Read(document, "Settings");
    ASSERT_EQ(read.Items.size(), 1u);
    const CSubscription& r = read.Items.front();
    EXPECT_EQ(r.LastSync, s.LastSync);
    EXPECT_EQ(r.LastStatus, s.LastStatus);
    EXPECT_EQ(r.Imported, 42);
    EXPECT_EQ(r.Applied, s.Applied);
    EXPECT_EQ(CImportChoices::FormatColor(*r.Applied.BgColor), "#102030");
    EXPECT_FALSE(CSubscription().LastSync.has_value());
}

TEST(SubscriptionListTest, DefaultNamesAndMinimumIntervals) {
    EXPECT_EQ(CSubscription::DefaultName("C:\\Feeds\\Holidays.2027.ics"), "Holidays.2027");
    EXPECT_EQ(CSubscription::DefaultName("/home/me/feed"), "feed");
    EXPECT_EQ(CSubscription::DefaultName("webcal://user@ics.example.net/x"), "ics.example.net");
    EXPECT_EQ(CSubscription::DefaultName("http://127.0.0.1:8080"), "127.0.0.1");
    EXPECT_EQ(CSubscription::DefaultName("https://"), "Feed");
    CSubscription file;
    file.Source = "a.ics";
    file.Interval = 2;
    EXPECT_EQ(file.EffectiveInterval(), 5);
    CSubscription address;
    address.Source = "https://example.org/a.ics";
    address.Interval = 30;
    EXPECT_EQ(address.EffectiveInterval(), 60);
}

// The settings record over a previous version's file: the working feed is the one feed, and
// the save writes the new form with everything the cycle kept.
TEST(SubscriptionListTest, SettingsOfThePreviousVersionAreSavedInTheNewForm) {
    CFeedFiles folder;
    const std::string path =
        folder.Write("Settings.ini",
                     "[Settings]\r\nSyncMode=0\r\nCheckFeedInterval=45\r\n"
                     "LastFeedFileTime=2026 11 02 10 20 30\r\nFeedFilePath=C:\\\\f\\\\club.ics\r\n"
                     "SharedFilePath=C:\\\\cal.dat\r\nMine=kept\r\n");
    CFeedSettings settings(CPlatform::Default());
    ASSERT_TRUE(settings.LoadSettings(path));
    EXPECT_TRUE(settings.WasUpgraded());
    EXPECT_EQ(settings.FeedFilePath, "C:\\f\\club.ics");
    EXPECT_EQ(settings.CheckFeedInterval, 45);
    EXPECT_EQ(settings.LastFeedFileTime, CDateTime(2026, 11, 2, 10, 20, 30));
    ASSERT_NE(settings.WorkingSubscription(), nullptr);
    ASSERT_TRUE(settings.SaveSettings(""));

    CIniDocument saved;
    ASSERT_TRUE(saved.Load(path));
    EXPECT_FALSE(saved.HasKey("Settings", "FeedFilePath"));
    EXPECT_EQ(saved.GetString("Settings", "Mine", ""), "kept");
    EXPECT_EQ(saved.GetString("Feed 1", "Name", ""), "club");
    EXPECT_EQ(saved.GetString("Feed 1", "Source", ""), "C:\\f\\club.ics");
    EXPECT_EQ(saved.GetString("Feed 1", "LastFeedFileTime", ""), "2026 11 02 10 20 30");
    CFeedSettings again(CPlatform::Default());
    ASSERT_TRUE(again.LoadSettings(path));
    EXPECT_FALSE(again.WasUpgraded());
    EXPECT_EQ(again.FeedFilePath, settings.FeedFilePath);
    EXPECT_EQ(again.LastFeedFileTime, settings.LastFeedFileTime);

    // Emptying the working feed's path ends the one subscription.
    again.FeedFilePath.clear();
    ASSERT_TRUE(again.SaveSettings(""));
    CFeedSettings none(CPlatform::Default());
    ASSERT_TRUE(none.LoadSettings(path));
    EXPECT_TRUE(none.Subscriptions.Items.empty());
}

}  // namespace

namespace {

// A list read again after another program changed it keeps those changes and takes the
// running program's state of the subscriptions it still has.
TEST(SubscriptionListTest, ListReadAgainTakesTheRunningState) {
    CSubscriptionList running;
    running.Items.resize(2);
    CSubscription& kept = running.Items[0];
    kept.Name = "Club";
    kept.Source = "club.ics";
    kept.Color = "red";
    kept.LastFeedFileTime = CDateTime(2026, 12, 1, 8, 0, 0);
    kept.LastStatus = "Sync successful";
    kept.Imported = 7;
    kept.Applied.BgColor = 0x0000FF;
    CSubscription& gone = running.Items[1];
    gone.Name = "Old";
    gone.Source = "old.ics";

    CSubscriptionList file;
    file.Items.resize(2);
    CSubscription& changed = file.Items[0];
    changed.Name = "Clubs";
    changed.Source = "club.ics";
    changed.Color = "blue";
    CSubscription& added = file.Items[1];
    added.Name = "New";
    added.Source = "new.ics";
    file.TakeStateFrom(running);

    ASSERT_EQ(file.Items.size(), 2u);
    EXPECT_EQ(file.Items[0].Name, "Clubs");
    EXPECT_EQ(file.Items[0].Color, "blue");
    EXPECT_EQ(file.Items[0].LastFeedFileTime, kept.LastFeedFileTime);
    EXPECT_EQ(file.Items[0].LastStatus, "Sync successful");
    EXPECT_EQ(file.Items[0].Imported, 7);
    EXPECT_EQ(file.Items[0].Applied, kept.Applied);
    EXPECT_EQ(file.Items[1].LastStatus, "");
    EXPECT_FALSE(file.Items[1].Imported.has_value());
}

}  // namespace

TEST(SubscriptionListTest, RowsShowWhatTheListShows) {
    CSubscription feed;
    feed.Name = "League";
    feed.Source = "https://me:secret@league.example/f.ics";
    SSubscriptionRow row = feed.Row();
    EXPECT_EQ(row.Name, "League");
    EXPECT_EQ(row.Source, "https://me:***@league.example/f.ics");
    EXPECT_EQ(row.Status, "");
    EXPECT_EQ(row.LastSync, "never");
    feed.LastSync = CDateTime(2026, 5, 1, 7, 8, 9);
    feed.LastStatus = "Sync successful";
    row = feed.Row();
    EXPECT_EQ(row.Status, "Sync successful");
    EXPECT_EQ(row.LastSync, "2026-05-01 07:08:09");
    feed.Enabled = false;
    EXPECT_EQ(feed.Row().Status, "Disabled; last: Sync successful");
    feed.LastStatus.clear();
    EXPECT_EQ(feed.Row().Status, "Disabled");
}
