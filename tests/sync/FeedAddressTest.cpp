#include "sync/FeedAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FeedAddressTest, RecognisesTheFourSchemesAndFetchesWebcalOverHttps) {
    const struct {
        const char* feed;
        bool address;
        const char* fetched;  // FetchUrl, for addresses
    } cases[] = {
        {"http://example.org/cal.ics", true, "http://example.org/cal.ics"},
        {"https://example.org/cal.ics", true, "https://example.org/cal.ics"},
        {"webcal://example.org/cal.ics", true, "https://example.org/cal.ics"},
        {"webcals://example.org/cal.ics", true, "https://example.org/cal.ics"},
        {"WebCal://Example.org/Cal.ics", true, "https://Example.org/Cal.ics"},
        {"HTTPS://example.org/", true, "https://example.org/"},
        {"/home/user/feed.ini", false, ""},
        {"C:\\Feeds\\feed.ini", false, ""},
        {"http:/example.org", false, ""},
        {"ftp://example.org/cal.ics", false, ""},
        {"webcal:example.org", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFeedAddress::IsAddress(c.feed), c.address) << c.feed;
        if (c.address) {
            EXPECT_EQ(CFeedAddress::FetchUrl(c.feed), c.fetched) << c.feed;
        }
    }
}

TEST(FeedAddressTest, MasksThePasswordAndNothingElse) {
    const struct {
        const char* feed;
        const char* masked;
        bool credentials;
        bool inClear;
    } cases[] = {
        {"https://user:secret@host/cal.ics", "https://user:***@host/cal.ics", true, false},
        {"webcal://user:secret@host:8443/cal.ics?x=1", "webcal://user:***@host:8443/cal.ics?x=1",
         true, false},
        {"http://user:secret@host/cal.ics", "http://user:***@host/cal.ics", true, true},
        {"https://token@host/cal.ics", "https://***@host/cal.ics", true, false},
        {"https://user:p@ss@host/", "https://user:***@host/", true, false},
        {"https://user:secret@host/path@v2/cal.ics", "https://user:***@host/path@v2/cal.ics", true,
         false},
        {"https://host/cal.ics?mail=a@b.org", "https://host/cal.ics?mail=a@b.org", false, false},
        {"https://host/a@b", "https://host/a@b", false, false},
        {"https://host:8443/cal.ics", "https://host:8443/cal.ics", false, false},
        {"/home/user:secret@host/feed.ini", "/home/user:secret@host/feed.ini", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFeedAddress::Masked(c.feed), c.masked) << c.feed;
        EXPECT_EQ(CFeedAddress::HasCredentials(c.feed), c.credentials) << c.feed;
        EXPECT_EQ(CFeedAddress::SendsCredentialsInClear(c.feed), c.inClear) << c.feed;
    }
}

TEST(FeedAddressTest, UserInformationAndPasswordComeOffAndThePasswordGoesBack) {
    const struct {
        const char* feed;
        const char* withoutUser;
        const char* withoutPassword;  // nullptr: no password
        const char* password;
    } rows[] = {
        {"https://me:pw@example.org/cal.ics", "https://example.org/cal.ics",
         "https://me@example.org/cal.ics", "pw"},
        {"webcal://me:a:b@example.org/x@y", "webcal://example.org/x@y",
         "webcal://me@example.org/x@y", "a:b"},
        {"https://token@example.org/cal.ics", "https://example.org/cal.ics", nullptr, ""},
        {"https://example.org/cal.ics", "https://example.org/cal.ics", nullptr, ""},
        {"/home/me/cal.ics", "/home/me/cal.ics", nullptr, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.feed);
        EXPECT_EQ(CFeedAddress::WithoutUserInfo(row.feed), row.withoutUser);
        std::string without = "untouched";
        std::string password = "untouched";
        EXPECT_EQ(CFeedAddress::SplitPassword(row.feed, without, password),
                  row.withoutPassword != nullptr);
        if (row.withoutPassword != nullptr) {
            EXPECT_EQ(without, row.withoutPassword);
            EXPECT_EQ(password, row.password);
            EXPECT_EQ(CFeedAddress::WithPassword(without, password), row.feed);
        } else {
            EXPECT_EQ(without, "untouched");
        }
    }
}

}  // namespace
