// KRCheckUPIApps: the installed UPI apps.
#include "korvanta/PaymentModes/KRCheckUPIApps.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "kit/Application.h"
#include "kit/NoDestructor.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"

namespace korvanta {

namespace {

// The app's scheme is tested trimmed; the entry keeps it as stored. The platform answers yes only
// for a well-formed scheme that the host declares and reports installed.
bool canOpen(const std::optional<std::string>& scheme) {
    if (!scheme) return false;
    // An absent scheme and one made only of spaces both count as not openable, and neither reaches
    // the platform query.
    const std::string url = kit::trimmed(*scheme);
    return !url.empty() && kit::Application::shared().canOpenURL(url);
}

// "2.5" gives 2.5, while an absent priority and "abc" both give 0 and so sort ahead of "1".
double priorityValue(const UpiIntentList& app) {
    return kit::parseDecimal(app.priority.value_or("0")).value_or(0);
}

// The sort is stable, so entries of equal priority keep the order in which they were received.
void sortByPriority(std::vector<UpiIntentList>& apps) {
    std::stable_sort(apps.begin(), apps.end(), KRCheckUPIApps::priorityAscending);
}

}  // namespace

KRCheckUPIApps& KRCheckUPIApps::shared() {
    static kit::NoDestructor<KRCheckUPIApps> instance;
    return *instance;
}

bool KRCheckUPIApps::priorityAscending(const UpiIntentList& a, const UpiIntentList& b) {
    return priorityValue(a) < priorityValue(b);
}

std::vector<UpiIntentList> KRCheckUPIApps::defaultUPIApps(
    const std::optional<IosUpiIntentList>& defaults) const {
    std::vector<UpiIntentList> apps;
    if (!defaults || !defaults->upi) return apps;
    for (const auto& entry : *defaults->upi) {
        if (!canOpen(entry.schemeURL)) continue;
        // The number counts the apps kept so far, not the position in the list: if the second of
        // three entries cannot be opened, the other two get "1" and "2".
        apps.push_back(
            UpiIntentList{entry.appName, entry.appName, entry.schemeURL, std::to_string(apps.size() + 1)});
    }
    sortByPriority(apps);
    return apps;
}

std::vector<UpiIntentList> KRCheckUPIApps::availableUPIApps(
    const std::optional<std::vector<UpiIntentList>>& merchantList,
    const std::optional<IosUpiIntentList>& defaults) const {
    // An empty merchant list is treated like an absent one.
    if (!merchantList || merchantList->empty()) return defaultUPIApps(defaults);

    std::vector<UpiIntentList> merchantApps = *merchantList;
    sortByPriority(merchantApps);
    std::vector<UpiIntentList> combined;
    for (auto& app : merchantApps)
        if (canOpen(app.schemeUrl)) combined.push_back(std::move(app));
    // The defaults are appended, not merged by priority: a default numbered "1" still follows a
    // merchant app of priority "5".
    for (auto& app : defaultUPIApps(defaults)) combined.push_back(std::move(app));

    std::vector<UpiIntentList> apps;
    std::set<std::string> seen;
    // insert reports whether the key was new. "abc" and "ABC" share a key, but " abc" with a
    // leading space has its own, as the key is not trimmed.
    for (auto& app : combined)
        if (seen.insert(kit::uppercased(app.schemeUrl.value_or(""))).second) apps.push_back(std::move(app));
    return apps;
}

}  // namespace korvanta
