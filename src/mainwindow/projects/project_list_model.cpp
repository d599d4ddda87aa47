/*
 * Exposes a tree of ProjectListRow values as a single-column Qt item model. Each node stores its
 * row without children and a pointer to its parent, and every index carries its node as the
 * internal pointer. setRows diffs each level by row key with kit::applyKeyedRows, which issues
 * Qt's remove, insert, move and reset notifications. Nodes whose key stays are kept, so indexes
 * into them remain valid. Rows whose content differs are then updated with dataChanged, and the
 * same steps recurse into the children. Lookups by key or project id walk the whole tree.
 */
#include "mainwindow/projects/project_list_model.h"

#include "shell/kit/keyed_rows.h"

namespace kelto {

struct ProjectListModel::Node {
    ProjectListRow row;  // without its children: they are the nodes below
    Node* parent = nullptr;
    std::vector<std::shared_ptr<Node>> children;

    // Finds the node's position among its parent's children by linear scan. It returns -1 for the
    // root, or for a node its parent does not list.
    int indexIn() const {
        if (!parent) return -1;
        for (std::size_t i = 0; i < parent->children.size(); ++i) {
            if (parent->children[i].get() == this) return static_cast<int>(i);
        }
        return -1;
    }
};

namespace {

// Keys alone decide the structure: a node of a key that stays is kept (its row is updated in
// place afterwards), so indexes into it and below it stay valid.
struct Slot {
    // The node is held through a type-erased shared_ptr, so Slot can live in this anonymous
    // namespace without naming the private Node. sync casts it back.
    std::shared_ptr<void> node;
    QString key;
    // Equality looks only at the key, so a slot holding a fresh node compares equal to a kept node
    // with the same key.
    bool operator==(const Slot& other) const { return key == other.key; }
};

}  // namespace

ProjectListModel::ProjectListModel(QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<Node>()) {}

ProjectListModel::~ProjectListModel() = default;

void ProjectListModel::setRows(const std::vector<ProjectListRow>& rows) { apply(*root_, {}, rows); }

void ProjectListModel::apply(Node& node, const QModelIndex& parentIndex,
                             const std::vector<ProjectListRow>& next) {
    std::vector<Slot> current;
    // current starts as the existing nodes, and applyKeyedRows edits it in place toward wanted.
    for (auto& child : node.children) current.push_back({child, child->row.key});
    std::vector<Slot> wanted;
    for (const auto& row : next) {
        auto fresh = std::make_shared<Node>();
        fresh->row = row;
        // Children are cleared from this copy; they are applied one level down by the recursion.
        fresh->row.children.clear();
        fresh->parent = &node;
        wanted.push_back({fresh, row.key});
    }
    auto sync = [&] {
        // sync copies current's order into node.children. The hooks call it so that the children
        // Qt reads at each notification match current at that moment.
        node.children.clear();
        for (auto& slot : current) node.children.push_back(std::static_pointer_cast<Node>(slot.node));
    };
    kit::applyKeyedRows(
        current, std::move(wanted), [](const Slot& s) { return s.key; },
        kit::KeyedRowSignals{
            .beginRemove = [&](int a, int b) { beginRemoveRows(parentIndex, a, b); },
            .endRemove = [&] { sync(); endRemoveRows(); },
            .beginInsert = [&](int a, int b) { sync(); beginInsertRows(parentIndex, a, b); },
            .endInsert = [&] { sync(); endInsertRows(); },
            .beginMove = [&](int from, int to) {
                beginMoveRows(parentIndex, from, from, parentIndex, to);
            },
            .endMove = [&] { sync(); endMoveRows(); },
            .changed = [](int, int) {},
            .beginReset = [&] { beginResetModel(); },
            .endReset = [&] { sync(); endResetModel(); },
        });
    // The final sync also covers the case where applyKeyedRows issued no notifications at all.
    sync();
    for (std::size_t i = 0; i < next.size(); ++i) {
        // node.children[i] is taken to be the node for next[i], in the same order.
        Node& child = *node.children[i];
        ProjectListRow row = next[i];
        row.children.clear();
        // A kept node still holds its old row. dataChanged is emitted only when the row without
        // children differs; fresh nodes already hold the new row.
        if (!(child.row == row)) {
            child.row = std::move(row);
            const QModelIndex at = index(static_cast<int>(i), 0, parentIndex);
            emit dataChanged(at, at);
        }
        // Recurses with this child's index as the parent index for the next level.
        apply(child, index(static_cast<int>(i), 0, parentIndex), next[i].children);
    }
}

const ProjectListRow* ProjectListModel::row(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    // The returned pointer points into the node and is valid only while that node stays in the
    // tree.
    return &static_cast<const Node*>(index.internalPointer())->row;
}

QModelIndex ProjectListModel::indexOf(const Node* node) const {
    if (!node || !node->parent) return {};
    // Builds the index from the node's position; a null node or the root gives an invalid index.
    return createIndex(node->indexIn(), 0, const_cast<Node*>(node));
}

QModelIndex ProjectListModel::indexOfKey(const QString& key) const {
    // Depth-first search with an explicit stack that returns the first node whose key matches. The
    // root is skipped because its row holds no key of its own.
    std::vector<const Node*> pending{root_.get()};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        if (node != root_.get() && node->row.key == key) return indexOf(node);
        for (const auto& child : node->children) pending.push_back(child.get());
    }
    return {};
}

QModelIndex ProjectListModel::indexOfProject(const QString& projectID) const {
    // Project rows are keyed "project:" followed by the id.
    return indexOfKey(QStringLiteral("project:") + projectID);
}

QModelIndex ProjectListModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = parent.isValid() ? static_cast<const Node*>(parent.internalPointer())
                                        : root_.get();
    // Any column other than 0, or a row outside the children, gives an invalid index.
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex ProjectListModel::parent(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const Node* node = static_cast<const Node*>(index.internalPointer());
    // Top-level rows report an invalid parent, as Qt expects for children of the root.
    return node->parent == root_.get() ? QModelIndex() : indexOf(node->parent);
}

int ProjectListModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children.
    if (parent.column() > 0) return 0;
    const Node* node = parent.isValid() ? static_cast<const Node*>(parent.internalPointer())
                                        : root_.get();
    return static_cast<int>(node->children.size());
}

int ProjectListModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ProjectListModel::data(const QModelIndex& index, int role) const {
    const ProjectListRow* r = row(index);
    if (!r) return {};
    switch (role) {
    case Qt::DisplayRole:
        return r->title;
    case Qt::AccessibleTextRole:
        // When a detail is present, the accessible text is the title, a comma and a space, then
        // the detail.
        return r->detail.isEmpty() ? r->title : r->title + QStringLiteral(", ") + r->detail;
    case KindRole:
        return static_cast<int>(r->kind);
    case DetailRole:
        return r->detail;
    case CaptionRole:
        return r->caption;
    case SecondaryRole:
        return r->secondary;
    case ProjectIDRole:
        return r->project ? QVariant(QString::fromStdString(r->project->id)) : QVariant();
    case KeyRole:
        return r->key;
    default:
        return {};
    }
}

Qt::ItemFlags ProjectListModel::flags(const QModelIndex& index) const {
    const ProjectListRow* r = row(index);
    if (!r) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    // Every valid row is enabled; only rows whose selectable() is true can be selected.
    if (r->selectable()) f |= Qt::ItemIsSelectable;
    return f;
}

}  // namespace kelto
