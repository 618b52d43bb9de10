// The sync cycle of a feed at an address, with a scripted downloader: conditional requests,
// the digest of the last import, failures that change nothing, and the polling schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FeedController.h"
#include "digest/Sha256.h"
#include "support/EventFiles.h"
#include "support/FakeDownloader.h"
#include "support/FakeFeedView.h"
#include "support/FakePlatform.h"
#include "support/FaultyPlatform.h"
#include "support/IcsText.h"
#include "support/TempFolder.h"
#include "sync/ImportedGuids.h"

namespace {

std::string IniFeed(const std::string& description) {
    return "[DateEntry 0]\nGUID={A}\nDescription=" + description +
           "\nStartDate=2024 05 01 09 00 00\nEndDate=2024 05 01 10 00 00\n";
}

std::string Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
}

struct CAddressEnv {
    CAddressEnv() {
        std::filesystem::create_directory(folder.File("data"));
        std::filesystem::create_directory(folder.File("tmp"));
        std::filesystem::create_directory(folder.File("settings"));
        faulty.SetTempFolder(folder.File("tmp") + separator);
        CPlatform::SetCurrent(&faulty);
        controller.m_strSettingsFolder = folder.File("settings") + separator;
        controller.m_Settings.SharedFilePath = eventPath;
        controller.m_Settings.FeedFilePath = "https://user:pw-secret@example.org/cal.ics";
        CTempFolder::WriteBytes(eventPath, CEventFiles::Empty());
    }
    ~CAddressEnv() { CPlatform::SetCurrent(nullptr); }

    void SwitchOn(int interval) {
        controller.FillControls();
        view.m_texts[EFeedControl::Interval] = std::to_string(interval);
        view.m_checked[EFeedControl::EnableFeed] = true;
        controller.OnEnableFeed();
    }

    // The periods of every timer start, in seconds.
    std::vector<unsigned int> TimerStarts() const {
        std::vector<unsigned int> periods;
        for (const CFakeFeedView::TimerCall& call : view.m_timerCalls) {
            if (call.start) periods.push_back(call.value / 1000);
        }
        return periods;
    }

    CTempFolder folder;
    const std::string separator = std::string(1, CPlatform::Default().PathSeparator());
    CFakePlatform fake;
    CFaultyPlatform faulty{fake};
    CFakeFeedView view;
    CFakeDownloader downloader;
    CFeedController controller{view, faulty, downloader};
    const std::string eventPath = folder.File("data") + separator + "events.dat";
};

TEST(FeedControllerAddressTest, AnImportMakesTheNextRequestConditionalAndTheDigestCounts) {
    CAddressEnv env;
    const CDateTime timeBefore = env.controller.m_Settings.LastFeedFileTime;
    struct Step {
        const char* what;
        CFakeDownloader::SResponse response;
        const char* sentEtag;  // If-None-Match of the request
        const char* status;
        const char* entries;  // the event file afterwards
        const char* etagAfter;
    } steps[] = {
        {"first import", CFakeDownloader::Ok(IniFeed("one"), "\"e1\"", "LM1"), "",
         "Sync successful", "{A}=one ", "\"e1\""},
        {"304", CFakeDownloader::NotModified(), "\"e1\"", "Nothing changed, not syncing",
         "{A}=one ", "\"e1\""},
        {"same body, new ETag", CFakeDownloader::Ok(IniFeed("one"), "\"e2\""), "\"e1\"",
         "Nothing changed, not syncing", "{A}=one ", "\"e2\""},
        {"new body", CFakeDownloader::Ok(IniFeed("two"), "\"e3\""), "\"e2\"", "Sync successful",
         "{A}=two ", "\"e3\""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        env.downloader.Push(step.response);
        const std::vector<std::uint8_t> before = CTempFolder::ReadBytes(env.eventPath);
        const int locks = env.faulty.GetCallCount(EPlatformCall::OpenLockFile);
        env.controller.RunSyncCycle();
        const SDownloadRequest& request = env.downloader.m_requests.back();
        EXPECT_EQ(request.etag, step.sentEtag);
        EXPECT_EQ(env.view.Status(), step.status);
        EXPECT_EQ(CEventFiles::Entries(env.eventPath), step.entries);
        EXPECT_EQ(env.controller.m_Settings.FeedETag, step.etagAfter);
        if (std::string(step.status) != "Sync successful") {
            EXPECT_EQ(CTempFolder::ReadBytes(env.eventPath), before);
            EXPECT_EQ(env.faulty.GetCallCount(EPlatformCall::OpenLockFile), locks)
                << "nothing changed takes no lock";
        }
        EXPECT_EQ(Names(env.folder.File("tmp")), "") << "the body's file is deleted";
    }
    const SDownloadRequest& first = env.downloader.m_requests.front();
    EXPECT_EQ(first.url, "https://user:pw-secret@example.org/cal.ics");
    EXPECT_EQ(first.userAgent, "ZelvaroFeed/" + std::string(ZF_TEST_VERSION));
    EXPECT_EQ(first.connectTimeoutMs, 15000);
    EXPECT_EQ(first.transferTimeoutMs, 60000);
    EXPECT_EQ(first.maxBodyBytes, std::uint64_t{64} << 20);
    EXPECT_EQ(first.maxRedirects, 5);
    EXPECT_EQ(env.downloader.m_requests[1].lastModified, "LM1");
    EXPECT_EQ(env.controller.m_Settings.FeedSha256, CSha256::ToHex(CSha256::Of(IniFeed("two"))));
    EXPECT_EQ(env.controller.m_Settings.LastFeedFileTime, timeBefore);
}

// The removal state is named from the address without its password: a state that an earlier
// version kept under the name with the password is taken over (and then deleted), and a
// changed password keeps the state, so no removal is lost on either way.
TEST(FeedControllerAddressTest, TheRemovalStateOutlivesAChangeOfPassword) {
    CAddressEnv env;
    const std::string feed = env.controller.m_Settings.FeedFilePath;
    const std::string folder = env.controller.m_strSettingsFolder;
    const std::string earlier = CImportedGuids::EarlierStatePath(folder, feed, env.eventPath);
    const std::string state = CImportedGuids::StatePath(folder, feed, env.eventPath);
    ASSERT_NE(earlier, state);

    env.downloader.Push(CFakeDownloader::Ok(CIcsText::Calendar({"u1", "u2", "u3"})));
    env.controller.RunSyncCycle();
    ASSERT_EQ(env.view.Status(), "Sync successful");
    ASSERT_EQ(CEventFiles::Descriptions(env.eventPath), "u1 u2 u3");
    // What an earlier version left: GUID lines alone, under the name with the password.
    std::vector<std::string> guids;
    ASSERT_EQ(CImportedGuids::Load(env.faulty, state, CImportedGuids::OwnerOf(feed, env.eventPath),
                                   guids),
              EStateLoad::Loaded);
    std::string lines;
    for (const std::string& guid : guids) lines += guid + "\n";
    std::filesystem::remove(state);
    CTempFolder::WriteBytes(earlier, std::vector<std::uint8_t>(lines.begin(), lines.end()));

    env.downloader.Push(CFakeDownloader::Ok(CIcsText::Calendar({"u1", "u3"})));
    env.controller.RunSyncCycle();
    EXPECT_EQ(env.view.Status(), "Sync successful");
    EXPECT_EQ(CEventFiles::Descriptions(env.eventPath), "u1 u3");
    EXPECT_FALSE(CTempFolder::Exists(earlier));
    EXPECT_TRUE(CTempFolder::Exists(state));

    env.controller.m_Settings.FeedFilePath = "https://user:new-secret@example.org/cal.ics";
    env.downloader.Push(CFakeDownloader::Ok(CIcsText::Calendar({"u3"})));
    env.controller.RunSyncCycle();
    EXPECT_EQ(env.view.Status(), "Sync successful");
    EXPECT_EQ(CEventFiles::Descriptions(env.eventPath), "u3");
    EXPECT_EQ(Names(env.folder.File("settings")),
              "Imported-" + state.substr(state.size() - 20) + " ");
}

TEST(FeedControllerAddressTest, AFailedDownloadChangesNothingAndNamesItsReason) {
    const struct {
        CFakeDownloader::SResponse response;
        const char* status;
    } rows[] = {
        {CFakeDownloader::Failure(EDownloadFailure::HostNotFound), "host not found"},
        {CFakeDownloader::Failure(EDownloadFailure::ConnectionRefused), "connection refused"},
        {CFakeDownloader::Failure(EDownloadFailure::TimedOut), "timed out"},
        {CFakeDownloader::Failure(EDownloadFailure::CertificateNotTrusted),
         "certificate not trusted"},
        {CFakeDownloader::Failure(EDownloadFailure::TooLarge), "too large"},
        {CFakeDownloader::Failure(EDownloadFailure::ConnectionLost), "connection lost"},
        {CFakeDownloader::Failure(EDownloadFailure::InsecureRedirect),
         "redirect from https to http refused"},
        {CFakeDownloader::Failure(EDownloadFailure::UnsupportedRedirect),
         "redirect to an unsupported scheme refused"},
        {CFakeDownloader::Failure(EDownloadFailure::HttpStatus, 404), "HTTP 404"},
        {CFakeDownloader::Failure(EDownloadFailure::HttpStatus, 429, 120), "HTTP 429"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        CAddressEnv env;
        // An earlier import: its validators, digest and removal state must survive.
        env.downloader.Push(CFakeDownloader::Ok(IniFeed("one"), "\"e1\""));
        env.controller.RunSyncCycle();
        ASSERT_EQ(env.view.Status(), "Sync successful");
        const CFeedSettings& settings = env.controller.m_Settings;
        const std::string etag = settings.FeedETag;
        const std::string digest = settings.FeedSha256;
        const CDateTime time = settings.LastFeedFileTime;
        const std::vector<std::uint8_t> event = CTempFolder::ReadBytes(env.eventPath);
        const std::string settingsFiles = Names(env.folder.File("settings"));
        const int locks = env.faulty.GetCallCount(EPlatformCall::OpenLockFile);
        const std::size_t statuses = env.view.m_statuses.size();

        env.downloader.Push(row.response);
        env.controller.RunSyncCycle();

        EXPECT_EQ(env.view.m_statuses.back(), "Can't download feed: " + std::string(row.status));
        EXPECT_EQ(env.view.m_statuses.size(), statuses + 1) << "one status, no \"Syncing...\"";
        EXPECT_EQ(CTempFolder::ReadBytes(env.eventPath), event);
        EXPECT_EQ(env.faulty.GetCallCount(EPlatformCall::OpenLockFile), locks);
        EXPECT_EQ(settings.FeedETag, etag);
        EXPECT_EQ(settings.FeedSha256, digest);
        EXPECT_EQ(settings.LastFeedFileTime, time);
        EXPECT_EQ(Names(env.folder.File("settings")), settingsFiles);
        EXPECT_EQ(Names(env.folder.File("tmp")), "");
        EXPECT_EQ(Names(env.folder.File("data")), "events.dat ");
        for (const std::string& status : env.view.m_statuses) {
            EXPECT_EQ(status.find("pw-secret"), std::string::npos) << status;
        }
    }
}

// The import counts only once the event file holds it: until then the old validators are
// sent, so the changed feed is fetched again.
TEST(FeedControllerAddressTest, ValidatorsWaitForTheEventFile) {
    CAddressEnv env;
    env.downloader.Push(CFakeDownloader::Ok(IniFeed("one"), "\"e1\""));
    env.controller.RunSyncCycle();

    env.faulty.SetFault(EPlatformCall::OpenLockFile, EPlatformFault::Fail, 1);
    env.downloader.Push(CFakeDownloader::Ok(IniFeed("two"), "\"e2\""));
    env.controller.RunSyncCycle();
    EXPECT_EQ(env.view.Status(), "Can't lock event file");
    EXPECT_EQ(env.controller.m_Settings.FeedETag, "\"e1\"");

    env.downloader.Push(CFakeDownloader::Ok(IniFeed("two"), "\"e2\""));
    env.controller.RunSyncCycle();
    EXPECT_EQ(env.downloader.m_requests.back().etag, "\"e1\"");
    EXPECT_EQ(env.view.Status(), "Sync successful");
    EXPECT_EQ(CEventFiles::Entries(env.eventPath), "{A}=two ");
    EXPECT_EQ(env.controller.m_Settings.FeedETag, "\"e2\"");
}

TEST(FeedControllerAddressTest, AnIntervalBelowAMinuteIsRaisedAndFailuresBackOff) {
    CAddressEnv env;
    env.SwitchOn(10);
    EXPECT_EQ(env.view.m_texts[EFeedControl::Interval], "60");
    EXPECT_EQ(env.controller.m_Settings.CheckFeedInterval, 60);
    const struct {
        CFakeDownloader::SResponse response;
        unsigned int period;  // seconds until the next check
    } steps[] = {
        {CFakeDownloader::Failure(EDownloadFailure::TimedOut), 120},
        {CFakeDownloader::Failure(EDownloadFailure::HttpStatus, 503, 600), 600},
        {CFakeDownloader::Failure(EDownloadFailure::ConnectionRefused), 480},
        {CFakeDownloader::NotModified(), 60},
        {CFakeDownloader::Failure(EDownloadFailure::HttpStatus, 500), 120},
        {CFakeDownloader::Ok(IniFeed("one")), 60},
    };
    std::vector<unsigned int> expected{60};
    for (const auto& step : steps) {
        env.downloader.Push(step.response);
        env.controller.RunSyncCycle();
        expected.push_back(step.period);
        EXPECT_EQ(env.controller.GetTimerPeriodMs(), step.period * 1000);
    }
    EXPECT_EQ(env.TimerStarts(), expected);
}

TEST(FeedControllerAddressTest, AFileFeedKeepsItsFiveSecondFloor) {
    CAddressEnv env;
    env.controller.m_Settings.FeedFilePath = env.folder.File("feed.ini");
    env.SwitchOn(10);
    EXPECT_EQ(env.TimerStarts(), std::vector<unsigned int>{10});
}

TEST(FeedControllerAddressTest, WebcalGoesOverHttpsAndAPasswordNeverOverHttp) {
    const struct {
        const char* feed;
        const char* url;  // "" when nothing may be requested
        const char* status;
    } rows[] = {
        {"webcal://example.org/cal.ics", "https://example.org/cal.ics", "Sync successful"},
        {"webcals://u:pw-secret@example.org/c", "https://u:pw-secret@example.org/c",
         "Sync successful"},
        {"http://example.org/cal.ics", "http://example.org/cal.ics", "Sync successful"},
        {"http://u:pw-secret@example.org/cal.ics", "",
         "Can't download feed: a password needs https"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.feed);
        CAddressEnv env;
        env.controller.m_Settings.FeedFilePath = row.feed;
        env.controller.m_Settings.FeedCaFile = "/etc/own-ca.pem";
        env.downloader.Push(CFakeDownloader::Ok(IniFeed("one")));
        env.controller.RunSyncCycle();
        EXPECT_EQ(env.view.Status(), row.status);
        if (*row.url == '\0') {
            EXPECT_TRUE(env.downloader.m_requests.empty());
        } else {
            ASSERT_EQ(env.downloader.m_requests.size(), 1u);
            EXPECT_EQ(env.downloader.m_requests[0].url, row.url);
            EXPECT_EQ(env.downloader.m_requests[0].caFile, "/etc/own-ca.pem");
        }
    }
}

TEST(FeedControllerAddressTest, AnotherFeedForgetsTheValidators) {
    CAddressEnv env;
    CFeedSettings& settings = env.controller.m_Settings;
    for (const bool changed : {false, true}) {
        settings.FeedETag = "\"e1\"";
        settings.FeedLastModified = "LM";
        settings.FeedSha256 = "00";
        env.controller.FillControls();
        if (changed) env.view.m_texts[EFeedControl::FeedFile] = "https://example.org/other.ics";
        env.controller.CollectSettings();
        EXPECT_EQ(settings.FeedETag.empty(), changed);
        EXPECT_EQ(settings.FeedLastModified.empty(), changed);
        EXPECT_EQ(settings.FeedSha256.empty(), changed);
    }
}

}  // namespace
