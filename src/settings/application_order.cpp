/*
 * Filters and sorts the application lists offered for ignoring. Both public functions use one
 * stable sort keyed by a name accessor and an ICU collator built for the given locale. When the
 * collator can't be made, names compare by bytes, so case and number runs are no longer handled.
 */
#include "settings/application_order.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace kelto::ApplicationOrder {
namespace {

// Sorts by the name each item gives, stably, with numeric collation that ignores case.
template <class T, class Name>
void sortByName(std::vector<T>& items, const std::string& locale, Name name) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(locale.c_str()), status));
    if (U_FAILURE(status) || !collator) {
        std::stable_sort(items.begin(), items.end(),
                         [&](const T& a, const T& b) { return name(a) < name(b); });
        return;
    }
    // Secondary strength counts base letters and accents but not case, and numeric collation
    // compares runs of digits by value.
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        // A per-call status is used so that one failed comparison doesn't poison the next, and it
        // is not checked afterwards.
        UErrorCode compared = U_ZERO_ERROR;
        return collator->compareUTF8(name(a), name(b), compared) == UCOL_LESS;
    });
}

}  // namespace

std::vector<platform::RunningApplication> runningApps(
    std::vector<platform::RunningApplication> running, std::string_view ownAppID,
    std::int64_t ownPid, const std::string& locale) {
    // Our own windows may carry a window class rather than our id.
    std::unordered_set<std::string> seen{std::string(ownAppID)};
    // `seen` starts with our own id, so our own app is dropped along with duplicates. erase_if
    // walks in order, so only the first entry of each id stays. A pid of zero or less disables the
    // process check.
    std::erase_if(running, [&](const platform::RunningApplication& app) {
        return !app.bundleIdentifier || app.bundleIdentifier->empty() ||
               (ownPid > 0 && app.pid == ownPid) || !seen.insert(*app.bundleIdentifier).second;
    });
    sortByName(running, locale, [](const platform::RunningApplication& app) {
        return app.localizedName.value_or(std::string());
    });
    return running;
}

std::vector<platform::InstalledApplication> installedApps(
    std::vector<platform::InstalledApplication> installed, const std::string& locale) {
    sortByName(installed, locale,
               [](const platform::InstalledApplication& app) { return app.name; });
    return installed;
}

}  // namespace kelto::ApplicationOrder
