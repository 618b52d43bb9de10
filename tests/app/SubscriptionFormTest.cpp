// One subscription's choices as a user enters them: each field's check, the list's demands
// of unique names and sources, and what putting a form into a subscription changes.
#include "app/SubscriptionForm.h"

#include <gtest/gtest.h>

#include <string>

#include "app/Subscription.h"
#include "app/SubscriptionList.h"

namespace {

CSubscriptionForm ValidForm() {
    CSubscriptionForm form;
    form.Name = "School";
    form.Source = "C:\\feeds\\school.ics";
    form.Interval = "300";
    return form;
}

CSubscriptionList ListOf(std::initializer_list<std::pair<const char*, const char*>> feeds) {
    CSubscriptionList list;
    for (const auto& [name, source] : feeds) {
        CSubscription& feed = list.Items.emplace_back();
        feed.Name = name;
        feed.Source = source;
    }
    return list;
}

}  // namespace

TEST(SubscriptionFormTest, EachFieldTakesWhatItsChoiceMeans) {
    using F = ESubscriptionField;
    const struct {
        F field;
        const char* text;
        bool accepted;
    } cases[] = {
        {F::Name, "", false},
        {F::Name, " ", true},
        {F::Source, "", false},
        {F::Interval, "0", true},  // raised when applied, not refused
        {F::Interval, "-7", true},
        {F::Interval, "2147483647", true},
        {F::Interval, "2147483648", false},
        {F::Interval, "", false},
        {F::Interval, "5x", false},
        {F::Interval, "1.5", false},
        {F::Color, "", true},
        {F::Color, "none", true},
        {F::Color, "DarkSlateBlue", true},
        {F::Color, "#00ff7F", true},
        {F::Color, "#00ff7", false},
        {F::Color, "blurple", false},
        {F::Reminder, "", true},
        {F::Reminder, "none", true},
        {F::Reminder, "0", true},
        {F::Reminder, "2147483647", true},
        {F::Reminder, "2147483648", false},
        {F::Reminder, "-1", false},
        {F::Reminder, "15 min", false},
        {F::AllDayReminder, "720", true},
        {F::AllDayReminder, "x", false},
    };
    for (const auto& c : cases) {
        const std::string message = CSubscriptionForm::CheckField(c.field, c.text);
        EXPECT_EQ(message.empty(), c.accepted)
            << static_cast<int>(c.field) << " '" << c.text << "': " << message;
        if (!c.accepted && c.field >= F::Interval) {
            EXPECT_NE(message.find(std::string("got '") + c.text + "'"), std::string::npos)
                << message;
        }
        // The whole form refuses the same value in the same field.
        CSubscriptionForm form = ValidForm();
        std::string* const texts[] = {
            nullptr,     &form.Name,     &form.Source,        &form.Interval,
            &form.Color, &form.Reminder, &form.AllDayReminder};
        *texts[static_cast<int>(c.field)] = c.text;
        std::string formMessage;
        EXPECT_EQ(form.Check(formMessage), c.accepted ? F::None : c.field) << c.text;
        EXPECT_EQ(formMessage, message);
    }
}

TEST(SubscriptionFormTest, TheListWantsUniqueNamesAndSources) {
    const CSubscriptionList list = ListOf({{"School", "C:\\feeds\\school.ics"},
                                           {"League", "https://me:secret@league.example/f.ics"}});
    using F = ESubscriptionField;
    const struct {
        int index;  // the place the form takes; -1 a new one
        const char* name;
        const char* source;
        F refused;
        const char* message;
    } cases[] = {
        {-1, "Club", "C:\\feeds\\club.ics", F::None, ""},
        {-1, "school", "C:\\feeds\\club.ics", F::Name,
         "a subscription named 'School' exists already"},
        {-1, "Club", "https://me:secret@league.example/f.ics", F::Source,
         "'League' subscribes to https://me:***@league.example/f.ics already"},
        // A subscription keeps its own name and source, in another letter case too.
        {0, "SCHOOL", "C:\\feeds\\school.ics", F::None, ""},
        {1, "School", "https://me:secret@league.example/f.ics", F::Name,
         "a subscription named 'School' exists already"},
        {0, "School", "https://me:secret@league.example/f.ics", F::Source,
         "'League' subscribes to https://me:***@league.example/f.ics already"},
        // A field's own check comes first.
        {-1, "", "C:\\feeds\\school.ics", F::Name, "a subscription needs a name"},
    };
    for (const auto& c : cases) {
        CSubscriptionForm form = ValidForm();
        form.Name = c.name;
        form.Source = c.source;
        std::string message;
        EXPECT_EQ(form.Check(list, c.index, message), c.refused) << c.name << " " << c.source;
        EXPECT_EQ(message, c.message);
    }
}

TEST(SubscriptionFormTest, AFormRoundTripsAndAChangedChoiceImportsAgain) {
    CSubscription feed;
    feed.Name = "League";
    feed.Source = "https://league.example/f.ics";
    feed.Enabled = false;
    feed.Interval = 900;
    feed.CaFile = "/etc/ca.pem";
    feed.Color = "teal";
    feed.Category = "Sport";
    feed.Reminder = 15;
    feed.IgnoreDescription = true;
    feed.LastFeedFileTime = CDateTime(2026, 3, 1, 8, 0, 0);
    feed.ETag = "\"v1\"";
    feed.Sha256 = "ab";
    feed.LastStatus = "Sync successful";

    const CSubscriptionForm form = CSubscriptionForm::Of(feed);
    EXPECT_EQ(form.Interval, "900");
    EXPECT_EQ(form.Reminder, "15");
    EXPECT_EQ(form.AllDayReminder, "");
    std::string message;
    ASSERT_EQ(form.Check(message), ESubscriptionField::None) << message;

    // Unchanged, renamed, switched on, another interval: the feed counts as imported still.
    CSubscriptionForm same = form;
    same.Name = "Fixtures";
    same.Enabled = true;
    same.Interval = "600";
    same.Color = "#008080";  // teal written otherwise
    CSubscription kept = feed;
    EXPECT_FALSE(same.ApplyTo(kept));
    EXPECT_EQ(kept.Name, "Fixtures");
    EXPECT_TRUE(kept.Enabled);
    EXPECT_EQ(kept.Interval, 600);
    EXPECT_EQ(kept.Reminder, 15);
    EXPECT_FALSE(kept.AllDayReminder.has_value());
    EXPECT_EQ(kept.LastFeedFileTime, feed.LastFeedFileTime);
    EXPECT_EQ(kept.ETag, feed.ETag);
    EXPECT_EQ(kept.Sha256, feed.Sha256);
    EXPECT_EQ(kept.LastStatus, feed.LastStatus);

    // Each changed choice, and a changed source, make the next check import again.
    const auto changes = {
        +[](CSubscriptionForm& f) { f.Color = "none"; },
        +[](CSubscriptionForm& f) { f.Category = "Games"; },
        +[](CSubscriptionForm& f) { f.Reminder = ""; },
        +[](CSubscriptionForm& f) { f.AllDayReminder = "0"; },
        +[](CSubscriptionForm& f) { f.IgnoreAlarms = true; },
        +[](CSubscriptionForm& f) { f.IgnoreDescription = false; },
        +[](CSubscriptionForm& f) { f.Source = "https://league.example/g.ics"; },
    };
    int n = 0;
    for (const auto change : changes) {
        CSubscriptionForm changed = form;
        change(changed);
        CSubscription again = feed;
        changed.ApplyTo(again);
        EXPECT_EQ(again.LastFeedFileTime, CSubscription().LastFeedFileTime) << n;
        EXPECT_EQ(again.ETag, "") << n;
        EXPECT_EQ(again.Sha256, "") << n;
        ++n;
    }
}

TEST(SubscriptionFormTest, AnIntervalBelowTheLeastForItsSourceIsRaised) {
    const struct {
        const char* source;
        const char* interval;
        std::int32_t stored;
        bool raised;
    } cases[] = {
        {"C:\\feeds\\a.ics", "4", 5, true},       {"C:\\feeds\\a.ics", "5", 5, false},
        {"C:\\feeds\\a.ics", "-3", 5, true},      {"webcal://x.example/a", "59", 60, true},
        {"https://x.example/a", "60", 60, false},
    };
    for (const auto& c : cases) {
        CSubscriptionForm form = ValidForm();
        form.Source = c.source;
        form.Interval = c.interval;
        CSubscription feed;
        EXPECT_EQ(form.ApplyTo(feed), c.raised) << c.source << " " << c.interval;
        EXPECT_EQ(feed.Interval, c.stored) << c.source << " " << c.interval;
    }
}
