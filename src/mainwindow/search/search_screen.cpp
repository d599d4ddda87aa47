/*
 * Builds the activity search screen: a search field and a clear button over a stack that shows a
 * prompt, the result list or a no-results page. Typing passes the query to SearchScreenModel,
 * whose changed signal calls render. render brings the field, the clear button, the rows and the
 * shown page in line with the model's state. The rows form a flat list of day headings, hits and
 * an optional limit notice. Each row has a stable key, so the keyed list model can update rows in
 * place, and clicking or activating a hit opens its day.
 */
#include "mainwindow/search/search_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <variant>

#include "shell/kit/cached_scroll_bar.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/divider.h"
#include "shell/kit/formatting.h"
#include "shell/kit/icon_row_delegate.h"
#include "shell/kit/keyed_rows.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"
#include "storage/activity_search.h"

namespace kelto {

// One line of the result list: a day's heading, a hit, or the notice after the last day.
struct SearchRow {
    // The identity that the keyed model uses to match rows across updates.
    QString key;
    QString text;
    std::optional<SearchResult> hit;
    bool heading = false;
    bool notice = false;
    bool operator==(const SearchRow&) const = default;
};

// Gives each row's text plus the roles that IconRowDelegate reads. App name, duration and app ID
// are given only for hits; headings and the notice get empty variants for those roles.
class SearchResultsModel : public kit::KeyedListModel<SearchRow> {
public:
    // bool: the notice after the last day.
    static constexpr int noticeRole = Qt::UserRole + 1;

    explicit SearchResultsModel(QObject* parent)
        : KeyedListModel([](const SearchRow& row) { return row.key; }, parent) {}

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const SearchRow& r = row(index.row());
        switch (role) {
            case Qt::DisplayRole:
                return r.text;
            case Qt::AccessibleTextRole:
                // A hit is read aloud as label, app and duration in one phrase; headings and the
                // notice read their text alone.
                if (!r.hit) return r.text;
                return kit::L("%@, %@, %@", r.text, kit::qtext(r.hit->appName),
                              kit::format::duration(r.hit->seconds));
            case Qt::AccessibleDescriptionRole:
                return r.hit ? kit::L("Opens this day on the timeline") : QVariant();
            case Qt::ToolTipRole:
                return r.hit ? kit::tooltipText(r.text) : QVariant();
            case kit::IconRowDelegate::secondaryRole:
                return r.hit ? kit::qtext(r.hit->appName) : QVariant();
            case kit::IconRowDelegate::trailingRole:
                return r.hit ? kit::format::duration(r.hit->seconds) : QVariant();
            case kit::IconRowDelegate::appIDRole:
                return r.hit ? kit::qtext(r.hit->appID) : QVariant();
            case kit::IconRowDelegate::headingRole:
                return r.heading;
            case noticeRole:
                return r.notice;
            default:
                return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Headings and the notice are enabled but cannot be selected; only hits can be selected.
        if (!index.isValid() || !row(index.row()).hit) return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
};

namespace {

std::vector<SearchRow> rowsOf(const SearchScreenModel::State& s) {
    std::vector<SearchRow> rows;
    for (const auto& group : s.groups) {
        // The day: and hit: prefixes keep a day key and a hit key with the same id apart.
        rows.push_back({"day:" + kit::qtext(group.day), group.heading, std::nullopt, true});
        for (const auto& hit : group.items) {
            // The hit is stored in its row, so open can read its first start later.
            rows.push_back({"hit:" + kit::qtext(hit.id()), kit::qtext(hit.label()), hit, false});
        }
    }
    // The notice comes last, after every group, and its text states SearchScreenModel::kLimit.
    if (s.showsLimitNotice) {
        rows.push_back({"notice",
                        kit::L("Showing the most recent %lld matches. Narrow the search to see more.",
                               SearchScreenModel::kLimit),
                        std::nullopt, false, true});
    }
    return rows;
}

// The hits' rows, and the notice as a line of caption text in the secondary colour: no icon,
// no hover, cut at its end.
class SearchRowDelegate : public kit::IconRowDelegate {
public:
    using IconRowDelegate::IconRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Only the notice is painted here; heading and hit rows go to the base delegate.
        if (!index.data(SearchResultsModel::noticeRole).toBool()) {
            return IconRowDelegate::paint(painter, option, index);
        }
        const QFont caption = kit::font(kit::TextStyle::caption, option.font);
        // The box is inset 6 points from each side and kPadding from the top and bottom; the text
        // is elided to the box's width.
        const QRect box = option.rect.adjusted(6, kPadding, -6, -kPadding);
        painter->save();
        painter->setFont(caption);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(caption).elidedText(index.data().toString(), Qt::ElideRight,
                                                           box.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!index.data(SearchResultsModel::noticeRole).toBool()) {
            return IconRowDelegate::sizeHint(option, index);
        }
        // A caption line plus 8 points above and below; the width asked for is 0.
        return {0, QFontMetrics(kit::font(kit::TextStyle::caption, option.font)).height() +
                       2 * kPadding};
    }

    static constexpr int kPadding = 8;
};

}  // namespace

SearchScreen::SearchScreen(AppDatabase& database, kit::Environment environment,
                           std::function<void(Date)> onOpenDay, QWidget* parent)
    : SectionScreen(parent),
      model_(database, std::move(environment)),
      onOpenDay_(std::move(onOpenDay)),
      field_(new QLineEdit),
      clear_(new QToolButton),
      content_(new QStackedWidget),
      prompt_(new kit::ContentUnavailable(
          kit::L("Search Your Activity"), "magnifyingglass",
          kit::L("Find the day you were on a page, in a file or in a window."))),
      list_(new QListView),
      rows_(new SearchResultsModel(this)),
      noResults_(new kit::ContentUnavailable) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 12, 12);
    bar->setSpacing(8);
    auto* glass = new QLabel;
    // The icon's colour is read from the palette once, at construction.
    glass->setPixmap(kit::symbolIcon("magnifyingglass", palette().color(QPalette::PlaceholderText))
                         .pixmap(16, 16));
    bar->addWidget(glass);
    field_->setPlaceholderText(kit::L("Search pages, files, window titles and apps"));
    field_->setFrame(false);
    // The field cannot hold more characters than the search accepts.
    field_->setMaxLength(static_cast<int>(ActivitySearch::kMaxTextCharacters));
    field_->setAccessibleName(kit::L("Search"));
    bar->addWidget(field_, 1);
    clear_->setIcon(kit::symbolIcon("xmark.circle.fill", palette().color(QPalette::PlaceholderText)));
    clear_->setAutoRaise(true);
    clear_->setAccessibleName(kit::L("Clear"));
    kit::setPlainToolTip(clear_, kit::L("Clear"));
    bar->addWidget(clear_);
    column->addLayout(bar);
    column->addWidget(kit::divider());

    list_->setModel(rows_);
    kit::useCachedScrollBars(list_);
    // The primary text elides in the middle, so both ends of a long title stay visible.
    list_->setItemDelegate(new SearchRowDelegate({.iconSize = 16,
                                                  .spacing = 8,
                                                  .lineSpacing = 1,
                                                  .primaryElide = Qt::ElideMiddle,
                                                  .accessorySize = {},
                                                  .accessory = {}},
                                                 list_));
    // Headings, hits and the notice differ in height, so item sizes are not uniform.
    list_->setUniformItemSizes(false);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setAccessibleName(kit::L("Search Results"));
    // Pages are added in the order prompt, list, no results; render selects a page by widget, not
    // by index.
    content_->addWidget(prompt_);
    content_->addWidget(list_);
    content_->addWidget(noResults_);
    column->addWidget(content_, 1);

    connect(field_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_.setQuery(text.toStdString()); });
    connect(clear_, &QToolButton::clicked, this, [this] {
        // Clearing emits textChanged, which resets the query through the handler above.
        field_->clear();
        field_->setFocus();
    });
    // Both clicked and activated are connected, so the mouse and the keyboard can each open a hit.
    connect(list_, &QListView::clicked, this, &SearchScreen::open);
    connect(list_, &QListView::activated, this, &SearchScreen::open);
    connect(&model_, &SearchScreenModel::changed, this, &SearchScreen::render);
    // The first render brings the page in line with the model's starting state before any signal
    // arrives.
    render();
}

SearchScreen::~SearchScreen() = default;

SectionScreenFactory SearchScreen::factory() {
    return [](const SectionInputs& in, QWidget* parent) -> SectionScreen* {
        auto* screen = new SearchScreen(in.database, in.environment, in.openTimeline, parent);
        // Focuses the field and selects its text as soon as the screen is built.
        screen->setSearchFocusToken(in.searchFocusToken);
        return screen;
    };
}

void SearchScreen::setSearchFocusToken(std::int64_t) {
    // focused_ lets showEvent give the field focus again each time the screen is shown.
    focused_ = true;
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void SearchScreen::showEvent(QShowEvent* event) {
    SectionScreen::showEvent(event);
    if (focused_) field_->setFocus(Qt::OtherFocusReason);
}

QWidget* SearchScreen::shownContent() const { return content_->currentWidget(); }

void SearchScreen::open(const QModelIndex& index) {
    // Indices outside the current rows are ignored.
    if (!index.isValid() || index.row() >= rows_->rowCount()) return;
    const auto& hit = rows_->row(index.row()).hit;
    // Only hits open a day, and the day opened is the hit's first start; headings and the notice
    // have no hit.
    if (hit && onOpenDay_) onOpenDay_(hit->firstStart);
}

void SearchScreen::render() {
    const auto& s = model_.state();
    // The field is updated only when the model's query differs from its text. The signal blocker
    // keeps setText from sending the query back to the model and starting another round.
    if (field_->text().toStdString() != s.query) {
        const QSignalBlocker quiet(field_);
        field_->setText(kit::qtext(s.query));
    }
    clear_->setVisible(s.showsClear);
    // The whole row list is handed over each time; the keyed model matches the rows by key.
    rows_->setRows(rowsOf(s));
    switch (s.content) {
        case SearchScreenModel::Content::prompt:
            content_->setCurrentWidget(prompt_);
            break;
        case SearchScreenModel::Content::results:
            content_->setCurrentWidget(list_);
            break;
        case SearchScreenModel::Content::noResults:
            // The query is passed through the bidi isolation helper before it sits between the
            // quotes, so right-to-left text does not reorder the heading around it.
            noResults_->setContent(kit::L("No Results for “%@”", kit::isolated(kit::qtext(s.query), 200)),
                                   "magnifyingglass",
                                   kit::L("Check the spelling or try a new search."));
            content_->setCurrentWidget(noResults_);
            break;
    }
}

}  // namespace kelto
