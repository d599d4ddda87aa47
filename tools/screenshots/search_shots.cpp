// The Search section with hits over several days, with more hits than it shows (its notice),
// and with a text that matches nothing.

#include <QLineEdit>
#include <QListView>

#include "mainwindow/search/search_screen.h"
#include "shot.h"

namespace kelto::shots {
namespace {

Shot search(Context& c, const QString& text, bool expectsHits, bool expectsNotice = false) {
    auto screen = std::make_unique<SearchScreen>(c.database, c.environment(), nullptr);
    SearchScreen* s = screen.get();
    s->field()->setText(text);
    Shot shot{std::move(screen), {1100, 720}, {}};
    shot.ready = [s, expectsHits, expectsNotice] {
        const auto& state = s->model().state();
        return !state.isSearching && state.results.empty() != expectsHits &&
               state.showsLimitNotice == expectsNotice;
    };
    return shot;
}

const Registrar results("search-results", [](Context& c) { return search(c, "git", true); });
// Scrolled to the end, where the notice stands.
const Registrar notice("search-limit-notice", [](Context& c) {
    Shot shot = search(c, "e", true, true);
    shot.ready = [s = static_cast<SearchScreen*>(shot.widget.get()), ready = shot.ready] {
        if (!ready()) return false;
        s->results()->scrollToBottom();
        return true;
    };
    return shot;
});
const Registrar none("search-no-results", [](Context& c) {
    return search(c, "quarterly <b>plan</b>", false);
});

}  // namespace
}  // namespace kelto::shots
