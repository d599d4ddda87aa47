#include "platform/linux/atspi_attributes.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "core/text.h"
#include "platform/linux/atspi_element.h"

namespace kelto::platform::atspi {
namespace {

constexpr std::string_view kWindowRole = role::window;

constexpr std::pair<AtspiRole, std::string_view> kRoles[] = {
    {ATSPI_ROLE_DOCUMENT_WEB, role::webArea}, {ATSPI_ROLE_TOOL_BAR, role::toolbar},
    {ATSPI_ROLE_FRAME, kWindowRole},          {ATSPI_ROLE_WINDOW, kWindowRole},
    {ATSPI_ROLE_DIALOG, kWindowRole},
};

// Where documents keep their address: web documents of one toolkit say "DocURL", of the other
// "URI"; the first that is not blank wins.
constexpr const char* kAddressKeys[] = {"DocURL", "URI"};

struct Read {
    AtspiAccessible* element;
    const Deadline& deadline;
    float timeout;
};

using Value = std::optional<AccessibilityValue>;

AccessibilityValue elementValue(AtspiAccessible* element, float timeout) {
    return {std::make_shared<const AtspiElement>(element, timeout)};
}

std::optional<bool> hasState(const Read& read, AtspiAccessible* element, AtspiStateType state) {
    if (!read.deadline.arm()) return std::nullopt;
    AtspiStateSet* states = atspi_accessible_get_state_set(element);
    if (!states) return std::nullopt;
    const bool has = atspi_state_set_contains(states, state) != FALSE;
    g_object_unref(states);
    return has;
}

std::optional<AtspiRole> role(const Read& read, AtspiAccessible* element) {
    if (!read.deadline.arm()) return std::nullopt;
    ErrorSlot slot;
    const AtspiRole role = atspi_accessible_get_role(element, slot.out());
    if (slot.failed()) return std::nullopt;
    return role;
}

// The children in order; none when any of them cannot be had in time.
std::optional<std::vector<Owned<AtspiAccessible>>> childrenOf(const Read& read,
                                                              AtspiAccessible* element) {
    if (!read.deadline.arm()) return std::nullopt;
    ErrorSlot countSlot;
    const gint count = atspi_accessible_get_child_count(element, countSlot.out());
    if (countSlot.failed() || count < 0) return std::nullopt;
    std::vector<Owned<AtspiAccessible>> children;
    for (gint i = 0; i < count; ++i) {
        if (!read.deadline.arm()) return std::nullopt;
        ErrorSlot slot;
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, slot.out());
        Owned<AtspiAccessible> owned(child);
        if (slot.failed() || !child) return std::nullopt;
        children.push_back(std::move(owned));
    }
    return children;
}

std::optional<std::string> addressOf(const Read& read, AtspiAccessible* element) {
    if (!read.deadline.arm()) return std::nullopt;
    Owned<AtspiDocument> document(atspi_accessible_get_document_iface(element));
    if (!document) return std::nullopt;
    for (const char* key : kAddressKeys) {
        if (!read.deadline.arm()) return std::nullopt;
        ErrorSlot slot;
        auto address = takeText(atspi_document_get_document_attribute_value(
                                    document.get(), const_cast<gchar*>(key), slot.out()),
                                slot);
        if (address && !text::isBlank(*address)) return address;
    }
    return std::nullopt;
}

// How many pages of one window are looked at: the page and the browser's own pages over it,
// such as the address bar's suggestions.
constexpr gint kLongestPageList = 8;

// The web documents a window shows, on screen, in tree order, found by the application itself
// in one call however deep or tangled its tree; none when the call fails.
std::optional<std::vector<Owned<AtspiAccessible>>> shownWebDocuments(const Read& read) {
    if (!read.deadline.arm()) return std::nullopt;
    Owned<AtspiCollection> collection(atspi_accessible_get_collection_iface(read.element));
    if (!collection) return std::nullopt;
    AtspiStateSet* showing = atspi_state_set_new(nullptr);
    atspi_state_set_add(showing, ATSPI_STATE_SHOWING);
    GArray* roles = g_array_new(FALSE, FALSE, sizeof(AtspiRole));
    const AtspiRole web = ATSPI_ROLE_DOCUMENT_WEB;
    g_array_append_val(roles, web);
    AtspiMatchRule* rule = atspi_match_rule_new(
        showing, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, roles,
        ATSPI_Collection_MATCH_ANY, nullptr, ATSPI_Collection_MATCH_ALL, FALSE);
    g_array_free(roles, TRUE);
    g_object_unref(showing);
    Owned<AtspiMatchRule> ownedRule(rule);
    if (!read.deadline.arm()) return std::nullopt;
    ErrorSlot slot;
    GArray* matches =
        atspi_collection_get_matches(collection.get(), rule, ATSPI_Collection_SORT_ORDER_CANONICAL,
                                     kLongestPageList, TRUE, slot.out());
    if (!matches) return std::nullopt;
    std::vector<Owned<AtspiAccessible>> documents;
    for (guint i = 0; i < matches->len; ++i) {
        Owned<AtspiAccessible> match(g_array_index(matches, AtspiAccessible*, i));
        if (match && !slot.failed()) documents.push_back(std::move(match));
    }
    g_array_free(matches, TRUE);
    if (slot.failed()) return std::nullopt;
    return documents;
}

Value focusedWindow(const Read& read) {
    auto windows = childrenOf(read, read.element);
    if (!windows) return std::nullopt;
    for (auto& window : *windows) {
        auto active = hasState(read, window.get(), ATSPI_STATE_ACTIVE);
        if (!active) return std::nullopt;
        if (*active) {
            return elementValue(static_cast<AtspiAccessible*>(g_object_ref(window.get())),
                                read.timeout);
        }
    }
    return std::nullopt;
}

Value title(const Read& read) {
    if (!read.deadline.arm()) return std::nullopt;
    ErrorSlot slot;
    auto name = takeText(atspi_accessible_get_name(read.element, slot.out()), slot);
    if (!name) return std::nullopt;
    return AccessibilityValue{std::move(*name)};
}

Value document(const Read& read) {
    if (auto address = addressOf(read, read.element))
        return AccessibilityValue{std::move(*address)};
    // A window is no document itself; its document is the web page it shows.
    auto own = role(read, read.element);
    if (!own || roleName(*own) != kWindowRole) return std::nullopt;
    auto pages = shownWebDocuments(read);
    if (!pages || pages->empty()) return std::nullopt;
    auto address = addressOf(read, pages->front().get());
    if (!address) return std::nullopt;
    return AccessibilityValue{std::move(*address)};
}

Value value(const Read& read) {
    if (!read.deadline.arm()) return std::nullopt;
    Owned<AtspiText> text(atspi_accessible_get_text_iface(read.element));
    if (!text || !read.deadline.arm()) return std::nullopt;
    ErrorSlot countSlot;
    const gint count = atspi_text_get_character_count(text.get(), countSlot.out());
    if (countSlot.failed() || count < 0 || !read.deadline.arm()) return std::nullopt;
    ErrorSlot slot;
    auto contents = takeText(atspi_text_get_text(text.get(), 0, count, slot.out()), slot);
    if (!contents) return std::nullopt;
    return AccessibilityValue{std::move(*contents)};
}

Value roleValue(const Read& read) {
    auto own = role(read, read.element);
    if (!own) return std::nullopt;
    return AccessibilityValue{roleName(*own)};
}

Value identifier(const Read& read) {
    if (!read.deadline.arm()) return std::nullopt;
    ErrorSlot slot;
    auto id = takeText(atspi_accessible_get_accessible_id(read.element, slot.out()), slot);
    // Elements without an identifier give an empty one.
    if (!id || id->empty()) return std::nullopt;
    return AccessibilityValue{std::move(*id)};
}

Value focused(const Read& read) {
    auto has = hasState(read, read.element, ATSPI_STATE_FOCUSED);
    if (!has) return std::nullopt;
    return AccessibilityValue{*has};
}

Value elementList(const Read& read, std::optional<std::vector<Owned<AtspiAccessible>>> all) {
    if (!all) return std::nullopt;
    std::vector<AccessibilityValue> list;
    list.reserve(all->size());
    for (auto& element : *all) {
        list.push_back(elementValue(static_cast<AtspiAccessible*>(g_object_ref(element.get())),
                                    read.timeout));
    }
    return AccessibilityValue{std::move(list)};
}

Value children(const Read& read) {
    return elementList(read, childrenOf(read, read.element));
}

Value shownWebAreas(const Read& read) {
    return elementList(read, shownWebDocuments(read));
}

// The one place where the attributes the readers ask for meet what AT-SPI offers.
constexpr std::pair<std::string_view, Value (*)(const Read&)> kAttributes[] = {
    {attribute::focusedWindow, focusedWindow},  // the application's window in the active state
    {attribute::title, title},                  // the accessible name
    {attribute::document, document},            // the address of the Document interface
    {attribute::value, value},                  // the contents of the Text interface
    {attribute::role, roleValue},
    {attribute::identifier, identifier},  // the accessible id
    {attribute::focused, focused},        // the focused state
    {attribute::children, children},
    {attribute::shownWebAreas, shownWebAreas},  // the showing web documents of the Collection
};

}  // namespace

std::optional<AccessibilityValue> readAttribute(AtspiAccessible* element, std::string_view name,
                                                float timeout) {
    auto it = std::find_if(std::begin(kAttributes), std::end(kAttributes),
                           [&](const auto& entry) { return entry.first == name; });
    if (it == std::end(kAttributes) || !element || !ready()) return std::nullopt;
    const Deadline deadline(timeout);
    return it->second(Read{element, deadline, timeout});
}

std::string roleName(AtspiRole role) {
    auto it = std::find_if(std::begin(kRoles), std::end(kRoles),
                           [&](const auto& entry) { return entry.first == role; });
    if (it != std::end(kRoles)) return std::string(it->second);
    gchar* name = atspi_role_get_name(role);
    std::string result = name ? name : "";
    g_free(name);
    return result;
}

}  // namespace kelto::platform::atspi
