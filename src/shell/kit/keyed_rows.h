#pragma once

#include <QAbstractListModel>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace kelto::kit {

// What a model does to announce row changes under one parent (its protected begin…/end…
// calls), so a tree model can apply keyed rows to each level itself.
struct KeyedRowSignals {
    std::function<void(int first, int last)> beginRemove;
    std::function<void()> endRemove;
    std::function<void(int first, int last)> beginInsert;
    std::function<void()> endInsert;
    // Moves the one row `from` to just before row `to` (to < from).
    std::function<void(int from, int to)> beginMove;
    std::function<void()> endMove;
    std::function<void(int first, int last)> changed;
    std::function<void()> beginReset;
    std::function<void()> endReset;
};

// Replaces `rows` with `next` row by row, matched by key: rows whose key is gone are removed,
// new keys inserted, moved keys moved and changed values announced in place, so views keep
// their selection, current row, expansion and scroll position. Keys must be unique; a `next`
// with a repeated key replaces everything with a reset.
template <class Row, class KeyOf>
void applyKeyedRows(std::vector<Row>& rows, std::vector<Row> next, KeyOf keyOf,
                    const KeyedRowSignals& on) {
    using Key = std::decay_t<decltype(keyOf(std::declval<const Row&>()))>;
    std::set<Key> nextKeys;
    for (const Row& row : next) {
        if (!nextKeys.insert(keyOf(row)).second) {
            on.beginReset();
            rows = std::move(next);
            on.endReset();
            return;
        }
    }

    // Removals, last run first so earlier indexes stay valid.
    for (int last = static_cast<int>(rows.size()) - 1; last >= 0;) {
        if (nextKeys.contains(keyOf(rows[last]))) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !nextKeys.contains(keyOf(rows[first - 1]))) --first;
        on.beginRemove(first, last);
        rows.erase(rows.begin() + first, rows.begin() + last + 1);
        on.endRemove();
        last = first - 1;
    }

    std::set<Key> present;
    for (const Row& row : rows) present.insert(keyOf(row));
    std::vector<bool> changed(next.size(), false);
    for (std::size_t i = 0; i < next.size(); ++i) {
        const Key key = keyOf(next[i]);
        if (!present.contains(key)) {
            std::size_t end = i + 1;
            while (end < next.size() && !present.contains(keyOf(next[end]))) ++end;
            on.beginInsert(static_cast<int>(i), static_cast<int>(end - 1));
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i),
                        std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(i)),
                        std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
            on.endInsert();
            i = end - 1;
            continue;
        }
        if (!(keyOf(rows[i]) == key)) {
            std::size_t from = i + 1;
            while (!(keyOf(rows[from]) == key)) ++from;
            on.beginMove(static_cast<int>(from), static_cast<int>(i));
            std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(i),
                        rows.begin() + static_cast<std::ptrdiff_t>(from),
                        rows.begin() + static_cast<std::ptrdiff_t>(from) + 1);
            on.endMove();
        }
        if (!(rows[i] == next[i])) {
            rows[i] = std::move(next[i]);
            changed[i] = true;
        }
    }

    for (std::size_t i = 0; i < changed.size();) {
        if (!changed[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end + 1 < changed.size() && changed[end + 1]) ++end;
        on.changed(static_cast<int>(i), static_cast<int>(end));
        i = end + 1;
    }
}

// A list model over rows of one type whose new values arrive whole (from a screen's State):
// setRows keeps selection and scroll by applying them row by row. Subclasses give data().
template <class Row>
class KeyedListModel : public QAbstractListModel {
public:
    using KeyOf = std::function<QString(const Row&)>;

    explicit KeyedListModel(KeyOf keyOf, QObject* parent = nullptr)
        : QAbstractListModel(parent), keyOf_(std::move(keyOf)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    const std::vector<Row>& rows() const { return rows_; }
    const Row& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

    void setRows(std::vector<Row> next) {
        applyKeyedRows(rows_, std::move(next), keyOf_,
                       KeyedRowSignals{
                           .beginRemove = [this](int a, int b) { this->beginRemoveRows({}, a, b); },
                           .endRemove = [this] { this->endRemoveRows(); },
                           .beginInsert = [this](int a, int b) { this->beginInsertRows({}, a, b); },
                           .endInsert = [this] { this->endInsertRows(); },
                           .beginMove = [this](int from, int to) {
                               this->beginMoveRows({}, from, from, {}, to);
                           },
                           .endMove = [this] { this->endMoveRows(); },
                           .changed = [this](int a, int b) {
                               emit this->dataChanged(this->index(a), this->index(b));
                           },
                           .beginReset = [this] { this->beginResetModel(); },
                           .endReset = [this] { this->endResetModel(); },
                       });
    }

private:
    KeyOf keyOf_;
    std::vector<Row> rows_;
};

}  // namespace kelto::kit
