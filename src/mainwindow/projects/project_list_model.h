#pragma once

#include <QAbstractItemModel>

#include <memory>
#include <vector>

#include "mainwindow/projects/project_list_rows.h"

namespace kelto {

// The project list as an item tree for a stock tree view: top-level rows in list order, project
// rows with their sub-projects below. New rows are applied level by level by key, so the
// selection, the expanded rows and the scroll position survive every update.
class ProjectListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // ProjectListRow::Kind as int
        DetailRole,
        CaptionRole,
        SecondaryRole,
        ProjectIDRole,  // QString, project rows only
        KeyRole,
    };

    explicit ProjectListModel(QObject* parent = nullptr);
    ~ProjectListModel() override;

    void setRows(const std::vector<ProjectListRow>& rows);
    // The row at an index; null for the root.
    const ProjectListRow* row(const QModelIndex& index) const;
    // The index of the project's row; invalid when it is not listed.
    QModelIndex indexOfProject(const QString& projectID) const;
    // The index of the row with the key; invalid when there is none.
    QModelIndex indexOfKey(const QString& key) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node;
    void apply(Node& node, const QModelIndex& parentIndex, const std::vector<ProjectListRow>& next);
    QModelIndex indexOf(const Node* node) const;

    std::unique_ptr<Node> root_;
};

}  // namespace kelto
