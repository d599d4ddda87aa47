/*
 * Shows every rule in check order in a fixed-size, window-modal dialog, using a list view fed by
 * RuleOrderListModel and painted by RuleOrderDelegate. A drag-and-drop and the Alt+Up and Alt+Down
 * shortcuts both end in RuleOrderModel::move. The list model refuses the drop itself, so the view
 * keeps its rows until the model reloads and emits `changed`. `render` then replaces the rows,
 * keeps the same rule current by its id, and raises at most one alert for an error.
 */
#include "mainwindow/projects/rule_order_sheet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "mainwindow/projects/rule_order_model.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/colors.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/keyed_rows.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// The drag payload carries only the source row number, as decimal text.
const QString kRowMime = QStringLiteral("application/x-kelto-rule-row");
constexpr int kNameLimit = 200;

}  // namespace

// The rows, and the drop of one of them: handed to the order model as a move, never applied
// here, so the list changes only when the store has the new order.
class RuleOrderListModel : public kit::KeyedListModel<RuleOrder::Entry> {
public:
    // Rows are keyed by rule id, so a reload that reorders rules keeps each row tied to its own
    // rule.
    explicit RuleOrderListModel(RuleOrderModel& order, QObject* parent)
        : KeyedListModel(
              [](const RuleOrder::Entry& entry) { return kit::qtext(entry.rule.id); }, parent),
          order_(order) {}

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const auto& entry = row(index.row());
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole: {
                // The project name is isolated and cut to kNameLimit. The accessible text is the
                // same as the display text, with "(Off)" added for a switched-off rule.
                QString text = kit::isolated(entry.project.name, kNameLimit) + QStringLiteral(": ") +
                               entry.summary;
                if (!entry.rule.enabled) text += QStringLiteral(" (") + kit::L("Off") + u')';
                return text;
            }
            case Qt::ToolTipRole: return kit::tooltipText(entry.summary);
            default: return {};
        }
    }
    // Drops go between rows only: a row that took drops would read a drop on its lower half as
    // "before it", and a rule dragged onto the next row would stay where it was.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // An invalid index stands for the space between rows, which is the only place that accepts
        // drops.
        if (!index.isValid()) return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsSelectable;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {kRowMime}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        if (indexes.isEmpty()) return nullptr;
        auto* data = new QMimeData;
        // Single selection means only the first index is sent.
        data->setData(kRowMime, QByteArray::number(indexes.first().row()));
        return data;
    }
    bool dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                      const QModelIndex& parent) override {
        if (!data || !data->hasFormat(kRowMime)) return false;
        bool ok = false;
        int source = data->data(kRowMime).toInt(&ok);
        // A payload that is not a number, or is negative, is refused.
        if (!ok || source < 0) return false;
        // `row` is set for a drop between rows. An index on an item stands in for its row, and
        // anything else counts as the end. For example, a drop below the last of five rows gives
        // 5.
        int destination = row >= 0 ? row : parent.isValid() ? parent.row() : rowCount();
        // Both numbers count rows before the move, which matches how `placement` reads them.
        order_.move(static_cast<std::size_t>(source), static_cast<std::size_t>(destination));
        // Nothing moved here: the view must not remove the dragged row itself.
        return false;
    }

private:
    // The sheet's order model outlives this list model, since the sheet owns both.
    RuleOrderModel& order_;
};

namespace {

// Colour dot, project name, the rule's summary and "Off" for a switched-off rule.
class RuleOrderDelegate : public QStyledItemDelegate {
public:
    RuleOrderDelegate(RuleOrderListModel& rows, QObject* parent)
        : QStyledItemDelegate(parent), rows_(rows) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The style draws the background, selection and focus with the text cleared, and the row's
        // own contents are painted over it.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        // Without a widget there is no style, so only the custom contents are drawn.
        QStyle* style = option.widget ? option.widget->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
        const auto& entry = rows_.row(index.row());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Contents are inset 8 px on each side.
        QRect area = option.rect.adjusted(8, 0, -8, 0);
        // The project colour falls back to the kit's gray.
        QColor dot = kit::colorFromHex(entry.project.colorHex,
                                       kit::namedColor(kit::NamedColor::gray, option.palette));
        painter->setPen(Qt::NoPen);
        painter->setBrush(dot);
        // This is a 10 px dot centred vertically, and text starts 18 px in: the dot plus an 8 px
        // gap.
        painter->drawEllipse(QRectF(area.left(), area.center().y() - 5, 10, 10));
        int x = area.left() + 18;

        QFont nameFont = kit::font(kit::TextStyle::body, kit::Weight::medium, option.font);
        QFont captionFont = kit::font(kit::TextStyle::caption, option.font);
        // The kit's secondary text colour, as kit::setSecondary gives labels.
        QColor secondary = option.palette.color(QPalette::PlaceholderText);
        QString off = entry.rule.enabled ? QString() : kit::L("Off");
        // The width set aside for "Off" includes an 8 px gap before the word, and is zero for an
        // enabled rule.
        int offWidth = off.isEmpty() ? 0 : QFontMetrics(captionFont).horizontalAdvance(off) + 8;

        QFontMetrics nameMetrics(nameFont);
        // The name gets at most a third of the remaining width. With 540 px left, it is elided to
        // 180 px, which leaves the summary the rest.
        QString name = nameMetrics.elidedText(kit::isolated(entry.project.name, kNameLimit),
                                              Qt::ElideRight, (area.right() - x) / 3);
        painter->setFont(nameFont);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(QRect(x, area.top(), area.right() - x, area.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, name);
        // The summary starts 8 px after the width the elided name actually used, not after its
        // one-third cap.
        x += nameMetrics.horizontalAdvance(name) + 8;

        painter->setFont(option.font);
        painter->setPen(secondary);
        // The width is clamped at zero when the name and "Off" leave no room.
        int summaryWidth = std::max(0, area.right() - offWidth - x);
        painter->drawText(QRect(x, area.top(), summaryWidth, area.height()),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(entry.summary, Qt::ElideRight, summaryWidth));
        if (!off.isEmpty()) {
            painter->setFont(captionFont);
            // "Off" sits against the right edge, after its reserved gap.
            painter->drawText(QRect(area.right() - offWidth + 8, area.top(), offWidth, area.height()),
                              Qt::AlignVCenter | Qt::AlignLeft, off);
        }
        painter->restore();
    }
    // As wide as the view, whatever the rule's length: the summary is cut to it and "Off" stays
    // in view.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QFont nameFont = kit::font(kit::TextStyle::body, kit::Weight::medium, option.font);
        const int line = std::max(QFontMetrics(nameFont).height(), option.fontMetrics.height());
        // A width of zero leaves the width to the view. The height is the taller of the two line
        // heights plus 12 px of padding.
        return {0, line + 12};
    }

private:
    RuleOrderListModel& rows_;
};

}  // namespace

RuleOrderSheet::RuleOrderSheet(AppDatabase& database, kit::Environment environment,
                               QWidget* parent)
    : QDialog(parent),
      model_(std::make_unique<RuleOrderModel>(database, std::move(environment))),
      rows_(new RuleOrderListModel(*model_, this)),
      list_(new QListView(this)) {
    setWindowTitle(kit::L("Rule Order"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(600, 420);

    QLabel* header = kit::plainLabel(
        kit::L("Rules are checked from top to bottom, and the first one that matches decides the "
               "project. Drag rules to change the order."),
        this);
    header->setWordWrap(true);
    kit::setSecondary(header);

    list_->setModel(rows_);
    list_->setItemDelegate(new RuleOrderDelegate(*rows_, list_));
    list_->setMinimumHeight(260);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setDragEnabled(true);
    list_->setAcceptDrops(true);
    list_->setDropIndicatorShown(true);
    // InternalMove keeps drags inside this list; the move itself still goes through the model's
    // refused drop.
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);

    auto moveCurrent = [this](int step) {
        int row = list_->currentIndex().row();
        if (row < 0) return;
        // The destination counts rows before the move. Down uses row + 2 because a drop before row
        // + 1 would leave the rule where it was. For row 2 of 5, down gives 4, which places it at
        // index 3.
        int destination = step < 0 ? row - 1 : row + 2;
        // Up on the first row (−1) and down on the last row (5 + 1 for the row at index 4 of 5)
        // are ignored.
        if (destination < 0 || destination > rows_->rowCount()) return;
        model_->move(static_cast<std::size_t>(row), static_cast<std::size_t>(destination));
    };
    auto* up = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), list_);
    connect(up, &QShortcut::activated, this, [moveCurrent] { moveCurrent(-1); });
    auto* down = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), list_);
    connect(down, &QShortcut::activated, this, [moveCurrent] { moveCurrent(1); });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* done = buttons->addButton(kit::mnemonicSafe(kit::L("Done")),
                                           QDialogButtonBox::AcceptRole);
    done->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(header);
    column->addWidget(list_, 1);
    column->addWidget(buttons);

    // `changed` is connected before `load`, so the first busy state and the first rows both reach
    // `render`.
    connect(model_.get(), &RuleOrderModel::changed, this, &RuleOrderSheet::render);
    model_->load();
}

RuleOrderSheet::~RuleOrderSheet() = default;

void RuleOrderSheet::render() {
    const auto& state = model_->state();
    // The current rule's id is kept so that the same rule can be made current again after the rows
    // are replaced.
    QString current = list_->currentIndex().isValid()
                          ? kit::qtext(rows_->row(list_->currentIndex().row()).rule.id)
                          : QString();
    rows_->setRows(state.entries);
    if (!current.isEmpty()) {
        for (int i = 0; i < rows_->rowCount(); ++i) {
            if (kit::qtext(rows_->row(i).rule.id) == current) {
                // The moved rule stays current at its new row, so pressing Alt+Down again keeps
                // moving the same rule.
                list_->setCurrentIndex(rows_->index(i));
            }
        }
    }
    // `render` runs on every change, and `alertShown_` keeps a second alert from opening while one
    // is up.
    if (state.errorMessage && !alertShown_) {
        alertShown_ = true;
        kit::DialogPresenter::alert(this, kit::L("Couldn't Reorder"),
                                    kit::qtext(*state.errorMessage), [this] {
                                        // Closing the alert clears the flag and the model's
                                        // message, so a later failure can alert again.
                                        alertShown_ = false;
                                        model_->dismissError();
                                    });
    }
}

}  // namespace kelto
