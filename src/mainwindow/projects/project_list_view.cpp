/*
 * Shows the project list in a tree view over ProjectListModel. A custom delegate paints the rows,
 * suggestion rows carry real widgets, and a busy capsule floats over the bottom of the view.
 * render is the single entry point. It rebuilds the rows from the state, sets the indentation,
 * hands the rows to the model, attaches or refreshes the suggestion widgets, and then mirrors the
 * state's selected project into the view. Selections the user makes go out through
 * actions_.select. The rendering_ flag keeps selection changes made by render itself from being
 * reported back as choices.
 */
#include "mainwindow/projects/project_list_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "mainwindow/projects/project_list_model.h"
#include "mainwindow/projects/suggestion_row.h"
#include "shell/kit/busy_indicator.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/project_swatch.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

using Kind = ProjectListRow::Kind;

// The kind comes back through KindRole as an int and is cast back to the enum it was stored from.
Kind kindOf(const QModelIndex& index) {
    return static_cast<Kind>(index.data(ProjectListModel::KindRole).toInt());
}

// Draws the rows that are not widgets: headers, project rows (swatch, name, time), the empty
// text and the unassigned row (ring, "Unassigned", time).
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(QTreeView* view, ProjectListModel* model)
        : QStyledItemDelegate(view), view_(view), model_(model) {}

    // Only heights matter here; a width of 0 leaves the column width to the header's stretch. A
    // suggestion row takes its widget's height once render has attached one, and five lines before
    // that.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int line = QFontMetrics(option.font).height();
        switch (kindOf(index)) {
        case Kind::suggestion:
            if (QWidget* w = view_->indexWidget(index)) return {0, w->sizeHint().height()};
            return {0, line * 5};
        case Kind::header:
            // The extra 12 pixels give the header room; paint moves its text 6 pixels down into
            // that space.
            return {0, line + 12};
        case Kind::emptyText: {
            // Wrapped to the column, so the whole sentence shows.
            const int width = std::max(view_->viewport()->width() - view_->indentation() -
                                           kLeading - kTrailing,
                                       1);
            // The wrap width is the viewport minus the indentation and the delegate's own margins,
            // floored at 1. A zero-width viewport therefore still gives a rectangle that can be
            // measured. The result is at least 16 pixels tall, plus 8 of padding.
            const QRect text = QFontMetrics(option.font).boundingRect(
                QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap, model_->row(index)->title);
            return {0, std::max(text.height(), 16) + 8};
        }
        default:
            // Project and unassigned rows are one line of the font, at least 16 pixels, plus 8 of
            // padding.
            return {0, std::max(line, 16) + 8};
        }
    }

    // Draws the stock item background for selection and hover. The text is cleared first so the
    // style does not draw the model's display text, and then the content is painted by hand.
    // Suggestion rows stop after the background, because their widget draws the content.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const ProjectListRow* row = model_->row(index);
        // Null only for the root, which is never painted as a row.
        if (!row) return;
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        view_->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, view_);
        if (row->kind == Kind::suggestion) return;

        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        const QColor primary = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // On a selected row, secondary text uses the highlighted text colour too, so it stays
        // readable on the highlight.
        const QColor secondary =
            selected ? primary : palette.color(QPalette::PlaceholderText);
        QRect r = option.rect.adjusted(kLeading, 0, -kTrailing, 0);
        QFont font = option.font;
        // Laid out left to right, then mirrored in a right-to-left list.
        auto visual = [&](const QRectF& logical) {
            if (option.direction == Qt::LeftToRight) return logical;
            QRectF mirrored = logical;
            // Example: with option.rect from 0 to 200 and a logical rect from 4 to 24, the new
            // left is 0 + 200 − 24 = 176. The rect then spans 176–196, 4 pixels from the right
            // edge, just as it was 4 pixels from the left.
            mirrored.moveLeft(2.0 * option.rect.left() + option.rect.width() - logical.right());
            return mirrored;
        };

        if (row->kind == Kind::header) {
            font = kit::font(kit::TextStyle::subheadline, kit::Weight::semibold, option.font);
            painter->setFont(font);
            painter->setPen(palette.color(QPalette::PlaceholderText));
            // The header text sits 6 pixels lower inside the taller row, so it lies nearer the
            // rows it heads.
            painter->drawText(visual(r.adjusted(0, 6, 0, 0)), Qt::AlignLeft | Qt::AlignVCenter,
                              row->title);
            painter->restore();
            return;
        }

        // Leading mark.
        if (row->kind == Kind::project) {
            // The swatch is centred vertically at the leading edge. The text area then starts past
            // the swatch plus an 8-pixel gap.
            const double side = kit::ProjectSwatch::frameSide(kit::ProjectSwatch::defaultSize);
            const QRectF frame(r.left(), r.center().y() - side / 2 + 0.5, side, side);
            kit::ProjectSwatch::paint(*painter, visual(frame), row->project->colorHex,
                                      row->project->icon);
            r.setLeft(r.left() + static_cast<int>(side) + 8);
        } else if (row->kind == Kind::unassigned) {
            // The ring is drawn in the secondary colour with no fill. The title then starts 18
            // pixels further in, past the ring and the gap.
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(secondary, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(visual(QRectF(r.left() + 2.5, r.center().y() - 4.5, 9, 9)));
            r.setLeft(r.left() + 10 + 8);
        }

        // Trailing time.
        if (!row->detail.isEmpty()) {
            // The time is drawn first, against the trailing edge. The text area then loses its
            // width plus 8, so the title's elision stops before the time.
            const QFont digits = kit::monospacedDigits(font);
            painter->setFont(digits);
            painter->setPen(secondary);
            const int width = QFontMetrics(digits).horizontalAdvance(row->detail);
            painter->drawText(visual(r), Qt::AlignRight | Qt::AlignVCenter, row->detail);
            r.setRight(r.right() - width - 8);
        }

        painter->setFont(font);
        // Only project rows that are not archived get the primary colour. Archived rows, the
        // unassigned row and the empty text use the secondary colour.
        painter->setPen(row->secondary || row->kind != Kind::project ? secondary : primary);
        // The empty text wraps within the same width that sizeHint measured, since both use
        // kLeading and kTrailing.
        if (row->kind == Kind::emptyText) {
            painter->drawText(visual(r), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                              row->title);
            painter->restore();
            return;
        }
        // One line, literally: line breaks of a stored name show as spaces.
        QString title = row->title;
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The title is cut with an ellipsis to whatever width remains after the mark and the time.
        painter->drawText(visual(r), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(font).elidedText(title, Qt::ElideRight, r.width()));
        painter->restore();
    }

private:
    static constexpr int kLeading = 4;
    static constexpr int kTrailing = 8;

    QTreeView* view_;
    ProjectListModel* model_;
};

// Rows that cannot be selected (headers, "Unassigned", suggestions) take the current row when
// clicked or arrowed onto, and leave the selected project as it is.
class ProjectTree : public QTreeView {
protected:
    // Returning NoUpdate leaves the selected project in place while the current index still moves.
    // Clicking a header therefore does not deselect the project.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        if (index.isValid() && !(index.flags() & Qt::ItemIsSelectable)) {
            return QItemSelectionModel::NoUpdate;
        }
        return QTreeView::selectionCommand(index, event);
    }
    void resizeEvent(QResizeEvent* event) override {
        // sizeHint for the empty text depends on the viewport width, so a change in width must lay
        // the rows out again. A change in height alone does not.
        QTreeView::resizeEvent(event);
        // A wrapped row's height follows the width.
        if (event->size().width() != event->oldSize().width()) scheduleDelayedItemsLayout();
    }
};

// A rounded capsule in the window colour, drawn behind its children.
class Capsule : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.setBrush(palette().color(QPalette::Window));
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A radius of half the height makes the ends full semicircles. The half-pixel inset keeps
        // the 1-pixel border inside the widget.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
};

}  // namespace

// The tree is created without a parent and is reparented when added to the layout. The capsule is
// a child that is left out of the layout, so it floats and is positioned by placeCapsule.
ProjectListView::ProjectListView(Actions actions, QWidget* parent)
    : QWidget(parent),
      actions_(std::move(actions)),
      model_(new ProjectListModel(this)),
      tree_(new ProjectTree),
      capsule_(new Capsule(this)),
      busyText_(kit::plainLabel(QString())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tree_);
    // The model must be set before the selection model is connected below, because setModel
    // creates that selection model. Setting another model would drop the connection.
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setItemDelegate(new RowDelegate(tree_, model_));
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows differ in height (headers, suggestions, wrapped empty text), so heights are asked per
    // row.
    tree_->setUniformRowHeights(false);
    tree_->setAccessibleName(kit::L("Projects"));
    tree_->header()->setStretchLastSection(true);
    // New parents open, so sub-projects show; what the user closes stays closed.
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                // Only the inserted rows and their parent are expanded, so rows the user collapsed
                // earlier stay collapsed across updates.
                if (parent.isValid()) tree_->expand(parent);
                for (int i = first; i <= last; ++i) tree_->expand(model_->index(i, 0, parent));
            });
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Changes made by render itself are not reported. An empty selection sends nullopt,
        // meaning no project.
        if (rendering_) return;
        const auto rows = tree_->selectionModel()->selectedRows();
        std::optional<std::string> id;
        if (!rows.isEmpty()) {
            id = rows.first().data(ProjectListModel::ProjectIDRole).toString().toStdString();
        }
        actions_.select(id);
    });

    auto* line = new QHBoxLayout(capsule_);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(8);
    auto* spinner = new kit::BusyIndicator(kit::BusyIndicator::Size::small);
    kit::setTextStyle(busyText_, kit::TextStyle::caption);
    line->addWidget(spinner);
    line->addWidget(busyText_);
    capsule_->hide();
}

void ProjectListView::render(const ProjectsScreenModel::State& state) {
    rendering_ = true;
    const std::vector<ProjectListRow> rows = projectListRows(state);
    // The indentation is set before the rows so the first layout already uses it.
    tree_->setIndentation(projectListIndentation(rows));
    model_->setRows(rows);
    // Suggestion rows carry their buttons as widgets of the view.
    for (int i = 0; i < model_->rowCount(); ++i) {
        const QModelIndex index = model_->index(i, 0);
        const ProjectListRow* row = model_->row(index);
        if (row->kind != Kind::suggestion) continue;
        auto* widget = static_cast<SuggestionRow*>(tree_->indexWidget(index));
        if (!widget) {
            const ProjectSuggestion suggestion = *row->suggestion;
            widget = new SuggestionRow([this, suggestion] { actions_.accept(suggestion); },
                                       [this, suggestion] { actions_.dismiss(suggestion); });
            tree_->setIndexWidget(index, widget);
        }
        widget->setTexts(row->title, row->detail, row->caption);
    }
    // Runs while rendering_ is still set, so the selection it sets is not echoed back to
    // actions_.select.
    showSelection(state.selectedProjectID);
    rendering_ = false;

    // The capsule is placed only while it is shown, since its size hint follows the message text.
    capsule_->setVisible(state.busyMessage.has_value());
    if (state.busyMessage) {
        busyText_->setText(*state.busyMessage);
        placeCapsule();
    }
}

SuggestionRow* ProjectListView::suggestionRow(const std::string& root) const {
    // Looks the row up by the same key format that projectListRows builds. The result is null when
    // there is no such row or no widget on it yet.
    const QModelIndex index = model_->indexOfKey(QStringLiteral("suggestion:") + kit::qtext(root));
    return index.isValid() ? static_cast<SuggestionRow*>(tree_->indexWidget(index)) : nullptr;
}

void ProjectListView::showSelection(const std::optional<std::string>& projectID) {
    const QModelIndex index =
        projectID ? model_->indexOfProject(kit::qtext(*projectID)) : QModelIndex();
    auto* selection = tree_->selectionModel();
    // A project that is absent or not listed clears the selection.
    if (!index.isValid()) {
        selection->clearSelection();
        return;
    }
    // An index that is already selected is left alone, so the current index is not reset again.
    if (!selection->isSelected(index)) {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
}

void ProjectListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCapsule();
}

void ProjectListView::placeCapsule() {
    const QSize hint = capsule_->sizeHint();
    const int margin = style()->pixelMetric(QStyle::PM_LayoutBottomMargin);
    // The hint width is capped to the widget width less a margin on each side, and never goes
    // below 0. The capsule is centred and sits one margin above the bottom. Example: width 300,
    // margin 12 and hint 400 give 276, placed at x = 12.
    const int width = std::min(hint.width(), std::max(0, this->width() - 2 * margin));
    capsule_->setGeometry((this->width() - width) / 2, height() - hint.height() - margin, width,
                          hint.height());
    // Raised so it stays painted above the tree, which comes earlier among the siblings.
    capsule_->raise();
}

}  // namespace kelto
