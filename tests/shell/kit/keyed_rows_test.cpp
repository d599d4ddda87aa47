/*
 * Checks KeyedListModel, a list model that matches old and new rows by a key so that setRows
 * reports inserts, removals, moves and changed data rather than a reset. The tests drive setRows
 * through a subclass keyed by id. They watch model signals, a selection and a persistent index.
 */
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStringListModel>

#include "shell/kit/keyed_rows.h"

namespace kelto::kit {
namespace {

struct Row {
    QString id;
    int seconds = 0;
    bool operator==(const Row&) const = default;
};

class RowsModel : public KeyedListModel<Row> {
public:
    // The key function returns the id, so rows with equal ids count as the same row even when
    // their seconds differ.
    RowsModel() : KeyedListModel<Row>([](const Row& r) { return r.id; }) {}
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return row(index.row()).id;
    }
};

std::vector<Row> rows(std::initializer_list<std::pair<const char*, int>> list) {
    std::vector<Row> out;
    for (auto [id, s] : list) out.push_back({id, s});
    return out;
}

QStringList ids(const RowsModel& m) {
    QStringList out;
    for (const Row& r : m.rows()) out << r.id;
    return out;
}

TEST(KeyedRowsTest, NewValuesUpdateRowsInPlaceAndKeepTheSelection) {
    struct Case {
        const char* what;
        std::vector<Row> next;
        int resets;
    };
    const Case cases[] = {
        {"values change", rows({{"a", 1}, {"b", 5}, {"c", 3}, {"d", 9}}), 0},
        {"rows come and go", rows({{"x", 1}, {"b", 2}, {"y", 0}, {"d", 4}}), 0},
        {"order changes", rows({{"d", 4}, {"c", 3}, {"b", 2}, {"a", 1}}), 0},
        {"everything at once", rows({{"z", 1}, {"d", 8}, {"b", 2}, {"q", 1}}), 0},
        {"a repeated key resets", rows({{"b", 1}, {"b", 2}}), 1},
        {"emptied", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RowsModel model;
        // Every case starts from rows a, b, c and d with b selected and current, then replaces all
        // rows in one call.
        model.setRows(rows({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}));
        QItemSelectionModel selection(&model);
        selection.setCurrentIndex(model.index(1), QItemSelectionModel::SelectCurrent);
        QPersistentModelIndex selected(model.index(1));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        model.setRows(c.next);

        EXPECT_EQ(model.rows(), c.next);
        EXPECT_EQ(resets.count(), c.resets);
        // The persistent index and the selection must still point at b only when no reset happened
        // and b survives. The repeated key b forces a reset, so its selection is not checked.
        const bool bKept = c.resets == 0 &&
                           std::any_of(c.next.begin(), c.next.end(), [](auto& r) { return r.id == "b"; });
        if (bKept) {
            // Row "b" is still the selected one wherever it went.
            ASSERT_TRUE(selected.isValid());
            EXPECT_EQ(model.row(selected.row()).id, "b");
            EXPECT_TRUE(selection.isSelected(selected));
            EXPECT_EQ(selection.currentIndex(), QModelIndex(selected));
        }
    }
}

TEST(KeyedRowsTest, OnlyChangedRowsAreAnnounced) {
    RowsModel model;
    model.setRows(rows({{"a", 1}, {"b", 2}, {"c", 3}}));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    // b's value changes, a and c keep theirs, and n1 and n2 are appended. Only row 1 may be
    // announced as changed, and the new rows come as one insert of rows 3 to 4.
    model.setRows(rows({{"a", 1}, {"b", 7}, {"c", 3}, {"n1", 0}, {"n2", 0}}));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changes[0][1].toModelIndex().row(), 1);
    ASSERT_EQ(inserts.count(), 1);  // the two new rows in one block
    EXPECT_EQ(inserts[0][1].toInt(), 3);
    EXPECT_EQ(inserts[0][2].toInt(), 4);
    EXPECT_EQ(ids(model), QStringList({"a", "b", "c", "n1", "n2"}));
}

}  // namespace
}  // namespace kelto::kit
