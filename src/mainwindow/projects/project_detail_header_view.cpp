/*
 * Builds the project detail's header widget and redraws it from the model's State. The constructor
 * lays out every widget once and wires each button, menu item and the checkbox to the matching
 * optional callback in Actions. render then only sets texts, visibility and the checked state, and
 * never rebuilds the layout. cardText joins one card's label and value for tests.
 */
#include "mainwindow/projects/project_detail_header_view.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/kit/elided_label.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/project_swatch.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// The quaternary fill: the text colour, faint, so it follows light and dark palettes.
constexpr double kQuaternaryFill = 0.10;

// A rounded backdrop behind its children; a radius below 0 draws a capsule.
class Backdrop : public QWidget {
public:
    Backdrop(double radius, double opacity) : radius_(radius), opacity_(opacity) {}

protected:
    // The fill is the WindowText colour with opacity as alpha, so it follows the palette; a
    // negative radius becomes half the height, e.g. a 20 px tall mark gets radius 10, a capsule.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(static_cast<float>(opacity_));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        const QRectF box = QRectF(rect());
        const double radius = radius_ < 0 ? box.height() / 2 : radius_;
        painter.drawRoundedRect(box, radius, radius);
    }

private:
    double radius_;
    double opacity_;
};

}  // namespace

ProjectDetailHeaderView::ProjectDetailHeaderView(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    // Swatch, name and path, the mark, Edit… and the menu.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // The swatch starts from an empty Project at size 26; render supplies the real project.
    swatch_ = new kit::ProjectSwatch(Project{}, 26);
    header->addWidget(swatch_, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    name_ = new kit::ElidedLabel;
    kit::setTextStyle(name_, kit::TextStyle::title2, kit::Weight::semibold);
    names->addWidget(name_);
    // Eliding on the left drops the top-most ancestors first, keeping the direct parent visible.
    path_ = new kit::ElidedLabel(Qt::ElideLeft);
    kit::setTextStyle(path_, kit::TextStyle::caption);
    kit::setSecondary(path_);
    names->addWidget(path_);
    header->addLayout(names, 1);
    // The "Archived" label lives inside this capsule; render hides the label's parent, the
    // capsule, so the backdrop disappears with the text.
    auto* mark = new Backdrop(-1, kQuaternaryFill);
    auto* markLayout = new QHBoxLayout(mark);
    markLayout->setContentsMargins(6, 2, 6, 2);
    archived_ = kit::plainLabel(kit::L("Archived"));
    kit::setTextStyle(archived_, kit::TextStyle::caption);
    markLayout->addWidget(archived_);
    header->addWidget(mark, 0, Qt::AlignVCenter);

    auto* edit = new QPushButton(kit::L("Edit…"));
    connect(edit, &QPushButton::clicked, this, [this] {
        // Every Actions member is optional; an unset callback makes its control do nothing.
        if (actions_.edit) actions_.edit();
    });
    header->addWidget(edit, 0, Qt::AlignVCenter);
    auto* more = new QToolButton;
    more->setIcon(kit::symbolIcon("ellipsis.circle"));
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setAccessibleName(kit::L("More"));
    auto* menu = new QMenu(more);
    menu->addAction(kit::symbolIcon("plus"), kit::L("New Sub-project…"), this, [this] {
        if (actions_.addSubproject) actions_.addSubproject();
    });
    // Kept so render can retitle it between "Archive" and "Unarchive".
    archiveAction_ = menu->addAction(kit::symbolIcon("archivebox"), kit::L("Archive"), this, [this] {
        if (actions_.toggleArchived) actions_.toggleArchived();
    });
    menu->addSeparator();
    menu->addAction(kit::symbolIcon("trash"), kit::L("Delete…"), this, [this] {
        if (actions_.remove) actions_.remove();
    });
    more->setMenu(menu);
    header->addWidget(more, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // The four cards share the row; the toggle sits below them.
    auto* totals = new QVBoxLayout;
    totals->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    for (Card& card : cards_) {
        // Card backdrops use half the mark's fill strength and a fixed radius of 8.
        card.frame = new Backdrop(8, kQuaternaryFill * 0.5);
        auto* inside = new QVBoxLayout(card.frame);
        inside->setContentsMargins(10, 10, 10, 10);
        inside->setSpacing(4);
        // Both texts start empty; render fills label and value.
        card.label = kit::plainLabel(QString());
        kit::setTextStyle(card.label, kit::TextStyle::caption);
        kit::setSecondary(card.label);
        card.value = kit::plainLabel(QString());
        // Monospaced digits keep durations from shifting width as the numbers change.
        card.value->setFont(
            kit::monospacedDigits(kit::font(kit::TextStyle::title3, kit::Weight::semibold)));
        inside->addWidget(card.label);
        inside->addWidget(card.value);
        row->addWidget(card.frame, 1);
    }
    totals->addLayout(row);
    include_ = new QCheckBox(kit::mnemonicSafe(kit::L("Include sub-projects")));
    connect(include_, &QCheckBox::toggled, this, [this](bool on) {
        if (actions_.includeSubprojects) actions_.includeSubprojects(on);
    });
    totals->addWidget(include_);
    column->addLayout(totals);
}

void ProjectDetailHeaderView::render(const ProjectDetailModel::State& state) {
    swatch_->setProject(state.project);
    name_->setFullText(kit::qtext(state.project.name));
    path_->setVisible(state.parentPath.has_value());
    path_->setFullText(kit::qtext(state.parentPath.value_or("")));
    archived_->parentWidget()->setVisible(state.project.archived);
    archiveAction_->setText(kit::L(state.archiveActionTitle));
    // Bounded by both sizes: if State carries fewer than four totals, the remaining cards keep
    // their previous text.
    for (std::size_t i = 0; i < cards_.size() && i < state.totals.size(); ++i) {
        cards_[i].label->setText(kit::L(state.totals[i].label));
        cards_[i].value->setText(kit::format::duration(state.totals[i].seconds));
    }
    include_->setVisible(state.hasSubprojects);
    // Blocks toggled while the checked state is set, so redrawing from the model does not call
    // includeSubprojects back into it.
    const QSignalBlocker quiet(include_);
    include_->setChecked(state.includesSubprojects);
}

QString ProjectDetailHeaderView::cardText(std::size_t index) const {
    // at() throws std::out_of_range for an index of 4 or more.
    return cards_.at(index).label->text() + u' ' + cards_.at(index).value->text();
}

}  // namespace kelto
