// The installed UPI apps: the merchant's list by priority, then the gateway's defaults, each scheme
// once, only those the host declares and reports installed.
#include <gtest/gtest.h>

#include <algorithm>

#include "Checkout/CheckoutFixture.h"
#include "kit/Application.h"
#include "korvanta/PaymentModes/KRCheckUPIApps.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {
namespace {

// Checks which UPI apps the checkout offers, and in what order. A test writes a merchant list and
// a default list into the process-wide merchant settings through useLists(), then asks for the
// available apps and compares them as short texts made by listed(). The answer also depends on the
// schemes that SetUp declares to the application, so a change there changes the expected lists.
UpiIntentList app(const char* name, std::optional<std::string> scheme, std::optional<std::string> priority) {
    return UpiIntentList{name, name, std::move(scheme), std::move(priority)};
}

std::vector<std::string> listed(const std::vector<UpiIntentList>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps)
        out.push_back(a.name.value_or("") + "@" + a.schemeUrl.value_or("") + "#" + a.priority.value_or(""));
    return out;
}

class KRCheckUPIAppsTest : public testing::CheckoutFixture {
  protected:
    // The flag says whether the app is installed. Schemes not named here, such as amazonpay, are
    // undeclared, which gives the tests both reasons for leaving an app out.
    void SetUp() override {
        CheckoutFixture::SetUp();
        for (const char* scheme : {"gpay", "phonepe", "bhim", "paytmmp", "cred"})
            kit::Application::shared().declareScheme(scheme, true);
        kit::Application::shared().declareScheme("mobikwik", false);  // declared, not installed
    }

    void useLists(std::optional<std::vector<UpiIntentList>> merchant,
                  std::vector<DefaultIntentList> defaults) {
        MerchantSettings settings;
        settings.upiIntentList = std::move(merchant);
        IosUpiIntentList ios;
        ios.upi = std::move(defaults);
        settings.iosUpiIntentList = ios;
        currentMerchantSettings = settings;
    }
    // The apps from the lists of the merchant settings, as the checkout hands them over.
    static std::vector<UpiIntentList> availableFromSettings() {
        const auto& s = currentMerchantSettings;
        return KRCheckUPIApps::shared().availableUPIApps(s ? s->upiIntentList : std::nullopt,
                                                         s ? s->iosUpiIntentList : std::nullopt);
    }
    static std::vector<UpiIntentList> defaultsFromSettings() {
        const auto& s = currentMerchantSettings;
        return KRCheckUPIApps::shared().defaultUPIApps(s ? s->iosUpiIntentList : std::nullopt);
    }
};

TEST_F(KRCheckUPIAppsTest, PrioritiesAreNumbersAndTiesKeepTheirOrder) {
    struct Case {
        std::vector<std::optional<std::string>> priorities;
        std::vector<std::string> expected;
    };
    // Order goes by value, not by text, so "9" comes before "10". "1.5" falls between "1" and "2",
    // and "1e1" comes after "5". An absent priority and "x" tie at 0 and keep the order they were
    // given in.
    const Case cases[] = {
        // Absent reads "0"; text that is not a whole number counts as 0.
        {{"2", std::nullopt, "1", "x"}, {"", "x", "1", "2"}},
        {{"10", "9", "1.5", "2", "1"}, {"1", "1.5", "2", "9", "10"}},
        {{"12abc", "-1", " 3", "1e1", "5"}, {"-1", "12abc", " 3", "5", "1e1"}},
    };
    for (const auto& c : cases) {
        std::vector<UpiIntentList> apps;
        for (const auto& p : c.priorities) apps.push_back(app("a", "a://", p));
        // The sort has to be stable: the comparison treats equal priorities as ties, and only a
        // stable sort keeps those in list order.
        std::stable_sort(apps.begin(), apps.end(), KRCheckUPIApps::priorityAscending);
        std::vector<std::string> got;
        for (const auto& a : apps) got.push_back(a.priority.value_or(""));
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(KRCheckUPIAppsTest, TheMerchantsInstalledAppsComeFirstThenNewDefaultsEachSchemeOnce) {
    useLists(
        std::vector<UpiIntentList>{app("PhonePe", "phonepe://", "2"), app("GPay", "gpay://", std::nullopt),
                                   app("BHIM", "bhim://", "1"), app("Paytm", "paytmmp://", "x"),
                                   app("Undeclared", "amazonpay://", "0"),
                                   app("MobiKwik", "mobikwik://", "0"), app("Unschemed", std::nullopt, "0"),
                                   app("Blank", "  ", "0")},
        {{"p1", "mobikwik://", "MobiKwik default"},
         {"p2", "GPAY://", "GPay default"},
         {"p3", "cred://", "CRED"},
         {"p4", "PhonePe://", "PhonePe default"}});
    EXPECT_EQ(listed(availableFromSettings()),
              (std::vector<std::string>{"GPay@gpay://#", "Paytm@paytmmp://#x", "BHIM@bhim://#1",
                                        "PhonePe@phonepe://#2", "CRED@cred://#2"}));
}

TEST_F(KRCheckUPIAppsTest, WithoutAMerchantListTheInstalledDefaultsAreNumberedWithoutGaps) {
    const std::vector<DefaultIntentList> defaults{{"p1", "mobikwik://", "MobiKwik"},
                                                  {"p2", " bhim:// ", "BHIM"},
                                                  {"p3", "bhim://", "BHIM twice"},
                                                  {"p4", std::nullopt, "None"}};
    // Numbers are given after the uninstalled and schemeless entries are dropped, so BHIM, second
    // in the list, gets 1. Spaces around a scheme are ignored for the look-up but kept in the
    // result. A scheme that the defaults hold twice is listed twice here.
    const std::vector<std::string> expected{"BHIM@ bhim:// #1", "BHIM twice@bhim://#2"};
    // An absent merchant list and an empty one must give the same result.
    for (auto merchant :
         {std::optional<std::vector<UpiIntentList>>{}, std::optional(std::vector<UpiIntentList>{})}) {
        useLists(merchant, defaults);
        EXPECT_EQ(listed(availableFromSettings()), expected);
        EXPECT_EQ(listed(defaultsFromSettings()), expected);
    }

    // With no settings at all both lists are absent, and the answer is an empty list, not an
    // error.
    currentMerchantSettings.reset();
    EXPECT_TRUE(availableFromSettings().empty());
    kit::Application::shared().reset();  // nothing declared: nothing installed
    useLists(std::vector<UpiIntentList>{app("GPay", "gpay://", "1")}, defaults);
    EXPECT_TRUE(availableFromSettings().empty());
}

}  // namespace
}  // namespace korvanta
