/*
 * Builds the "By Sub-project" section: a headline, a label for the empty state, and a column of
 * reusable rows. Each row holds a colour swatch, an elided name and a duration. render grows a
 * pool of row widgets to the number of sub-project rows in the state, then hides any surplus, so a
 * later render reuses the same widgets. rowTexts and showsEmptyText read back what is currently
 * shown.
 */
#include "mainwindow/projects/project_detail_subprojects_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/kit/bidi_isolate.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/project_swatch.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {

ProjectDetailSubprojectsView::ProjectDetailSubprojectsView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* heading = kit::plainLabel(kit::L("By Sub-project"));
    kit::setTextStyle(heading, kit::TextStyle::headline);
    column->addWidget(heading);
    empty_ = kit::plainLabel(kit::L("No time in this period."));
    kit::setSecondary(empty_);
    column->addWidget(empty_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    column->addLayout(rows_);
}

void ProjectDetailSubprojectsView::render(const ProjectDetailModel::State& state) {
    const auto& rows = state.subprojects;
    empty_->setVisible(rows.empty());
    // Rows are only ever added, never deleted. For example, 5 rows after a state with 3 creates 2
    // more, and a following state with 2 rows hides the last 3.
    while (pool_.size() < rows.size()) {
        Row row;
        row.widget = new QWidget;
        auto* line = new QHBoxLayout(row.widget);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // The swatch starts with an empty Project; the loop below sets the real one.
        row.swatch = new kit::ProjectSwatch(Project{}, 12);
        row.label = new kit::ElidedLabel;
        row.seconds = kit::plainLabel(QString());
        row.seconds->setFont(kit::monospacedDigits(row.seconds->font()));
        kit::setSecondary(row.seconds);
        line->addWidget(row.swatch);
        // Stretch 1 gives the name the leftover width, so the duration keeps its natural size at
        // the right.
        line->addWidget(row.label, 1);
        line->addWidget(row.seconds);
        rows_->addWidget(row.widget);
        pool_.push_back(row);
    }
    for (std::size_t i = 0; i < pool_.size(); ++i) {
        const bool used = i < rows.size();
        pool_[i].widget->setVisible(used);
        if (!used) continue;
        const SubprojectRow& r = rows[i];
        pool_[i].swatch->setProject(r.project);
        const QString name = kit::qtext(r.project.name);
        // A direct row puts the name, wrapped by kit::isolated, into the "(directly)" pattern; any
        // other row shows the plain name.
        pool_[i].label->setFullText(r.direct ? kit::L("%@ (directly)", kit::isolated(name)) : name);
        pool_[i].seconds->setText(kit::format::duration(r.seconds));
    }
}

std::vector<QString> ProjectDetailSubprojectsView::rowTexts() const {
    std::vector<QString> out;
    for (const Row& row : pool_) {
        // isHidden checks the widget's own flag, so this works even when the view itself is not on
        // screen, unlike isVisible.
        if (!row.widget->isHidden()) out.push_back(row.label->fullText() + u' ' + row.seconds->text());
    }
    return out;
}

// Same own-flag check as rowTexts, so the result does not depend on whether the view is on screen.
bool ProjectDetailSubprojectsView::showsEmptyText() const { return !empty_->isHidden(); }

}  // namespace kelto
