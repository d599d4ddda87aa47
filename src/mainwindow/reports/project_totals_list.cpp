/*
 * Shows `ProjectTotals` as a titled report section of rows. `setTotals` and `toggle` update the
 * totals and the expanded ids, then call `render`. `render` asks the totals for lines and maps
 * each line to a row widget by a key built from its kind and project. A row whose key stays is
 * reused rather than rebuilt, and rows whose keys disappear are deleted. Each `ProjectTotalRow`
 * lays out one line, and its chevron's `toggled` signal feeds back into `toggle`.
 */
#include "mainwindow/reports/project_totals_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include "mainwindow/reports/report_section.h"
#include "shell/kit/colors.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/project_swatch.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/share_bar.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// The indent step per depth level, and the fixed widths that keep the columns aligned from row to
// row.
constexpr int kIndent = 18;
constexpr int kChevronWidth = 10;
constexpr int kLabelWidth = 130;
constexpr int kDurationWidth = 56;

// The prefix keeps a project's own line and its "directly" line apart, even though both carry the
// same id.
std::string rowKey(const ProjectTotals::Line& line) {
    switch (line.kind) {
        case ProjectTotals::Line::Kind::project:
            return "p:" + line.project->id;
        case ProjectTotals::Line::Kind::directly:
            return "d:" + line.project->id;
        case ProjectTotals::Line::Kind::unassigned:
            return "u";
    }
    return {};
}

// The unassigned dot: a filled 12-point circle in the unassigned grey.
class UnassignedDot : public QWidget {
public:
    // Fixed at 12 by 12, so `drawEllipse(rect())` draws a circle.
    explicit UnassignedDot(QWidget* parent) : QWidget(parent) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kit::unassignedColor(palette()));
        p.drawEllipse(rect());
    }
};

}  // namespace

ProjectTotalsList::ProjectTotalsList(std::string_view title, QWidget* parent) : QWidget(parent) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    empty_ = new QLabel(kit::L("Nothing tracked in this period."), body);
    kit::setSecondary(empty_);
    column->addWidget(empty_);
    list_ = new QWidget(body);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(6);
    column->addWidget(list_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ReportSection(title, body, nullptr, this));
    // Renders once at construction so the empty label state is set before any totals arrive.
    render();
}

void ProjectTotalsList::setTotals(ProjectTotals totals) {
    // After the first render, identical totals are skipped, so rows are left as they are.
    if (rendered_ && totals == totals_) return;
    totals_ = std::move(totals);
    // Expanded ids whose rows are no longer shown are dropped before rendering.
    expanded_ = totals_.kept(expanded_);
    render();
}

void ProjectTotalsList::toggle(const std::string& projectID) {
    expanded_ = totals_.toggled(expanded_, projectID);
    render();
}

std::vector<ProjectTotalRow*> ProjectTotalsList::rows() const {
    std::vector<ProjectTotalRow*> out;
    for (int i = 0; i < listLayout_->count(); ++i) {
        // `qobject_cast` skips any layout item that is not a row.
        if (auto* row = qobject_cast<ProjectTotalRow*>(listLayout_->itemAt(i)->widget())) {
            out.push_back(row);
        }
    }
    return out;
}

void ProjectTotalsList::render() {
    rendered_ = true;
    empty_->setVisible(totals_.isEmpty());
    // New rows are laid out once, when the list shows with all of them, instead of each on its
    // own first; a list with rows stays shown so a chevron keeps its focus.
    if (rows_.empty()) list_->setVisible(false);
    // Rows stay the same widgets while their line stays, so a chevron keeps its focus.
    std::map<std::string, ProjectTotalRow*> kept;
    while (QLayoutItem* item = listLayout_->takeAt(0)) delete item;
    for (const auto& line : totals_.lines(expanded_)) {
        const std::string key = rowKey(line);
        ProjectTotalRow* row = nullptr;
        // A reused row is removed from `rows_`, so whatever remains there afterwards is stale.
        if (auto found = rows_.find(key); found != rows_.end()) {
            row = found->second;
            rows_.erase(found);
        } else {
            row = new ProjectTotalRow(list_);
            // The handler reads the row's current line when it fires, because a reused row may
            // have received a new line since it was connected.
            connect(row, &ProjectTotalRow::toggled, this, [this, row] {
                if (row->line().project) toggle(row->line().project->id);
            });
        }
        row->setLine(line);
        listLayout_->addWidget(row);
        row->show();
        kept.emplace(key, row);
    }
    // Rows whose lines vanished are deleted here; the ones that stayed were moved into `kept`.
    for (auto& [key, row] : rows_) delete row;
    rows_ = std::move(kept);
    list_->setVisible(!totals_.isEmpty());
}

ProjectTotalRow::ProjectTotalRow(QWidget* parent) : QWidget(parent) {
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    chevron_ = new QToolButton(this);
    chevron_->setAutoRaise(true);
    chevron_->setFixedWidth(kChevronWidth);
    chevron_->setIconSize(QSize(kChevronWidth, kChevronWidth));
    connect(chevron_, &QToolButton::clicked, this, &ProjectTotalRow::toggled);
    chevronSpace_ = new QWidget(this);
    chevronSpace_->setFixedWidth(kChevronWidth);
    swatch_ = new kit::ProjectSwatch(Project{}, kit::ProjectSwatch::defaultSize, this);
    dot_ = new UnassignedDot(this);
    label_ = new kit::ElidedLabel(Qt::ElideRight, this);
    label_->setFixedWidth(kLabelWidth);
    label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    bar_ = new kit::ShareBar(0, QColor(), this);
    bar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    duration_ = new QLabel(this);
    duration_->setTextFormat(Qt::PlainText);
    duration_->setMinimumWidth(kDurationWidth);
    duration_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    duration_->setFont(kit::monospacedDigits(kit::font(kit::TextStyle::body)));
    kit::setSecondary(duration_);
    for (QWidget* w : std::initializer_list<QWidget*>{chevron_, chevronSpace_, swatch_, dot_,
                                                      label_, bar_, duration_}) {
        layout_->addWidget(w, w == bar_ ? 1 : 0, Qt::AlignVCenter);
    }
}

void ProjectTotalRow::setLine(const ProjectTotals::Line& line) {
    line_ = line;
    using Kind = ProjectTotals::Line::Kind;
    const bool isProject = line.kind == Kind::project;
    const bool isUnassigned = line.kind == Kind::unassigned;
    // The left margin is the indentation. Depth 2 gives 36 points, and the unassigned line at
    // depth 0 gets 18, lining its dot up with the swatches.
    layout_->setContentsMargins(kIndent * line.depth + (isUnassigned ? kIndent : 0), 0, 0, 0);
    chevron_->setVisible(isProject);
    // A "directly" line holds an empty space the width of the chevron, so its swatch lines up with
    // its siblings.
    chevronSpace_->setVisible(line.kind == Kind::directly);
    // Without children the chevron stays in place, invisible and disabled.
    chevron_->setEnabled(line.expandable);
    chevron_->setIcon(line.expandable ? kit::symbolIcon("chevron.right") : QIcon());
    if (line.expandable && line.expanded) {
        // An open row shows the right chevron turned 90 degrees.
        const QPixmap pixmap = kit::symbolIcon("chevron.right").pixmap(kChevronWidth);
        chevron_->setIcon(QIcon(pixmap.transformed(QTransform().rotate(90))));
    }
    chevron_->setAccessibleName(kit::L(line.expanded ? "Collapse" : "Expand"));
    swatch_->setVisible(!isUnassigned);
    dot_->setVisible(isUnassigned);
    // The unassigned line has no project, so its swatch keeps its previous project while hidden.
    if (line.project) swatch_->setProject(*line.project);
    QString label;
    if (isUnassigned) {
        label = kit::L("Unassigned");
    } else if (line.kind == Kind::directly) {
        label = kit::L("%@ (directly)", line.project->name);
    } else {
        label = kit::qtext(line.project->name);
    }
    label_->setFullText(label);
    if (isUnassigned) {
        kit::setSecondary(label_);
    } else {
        // Non-unassigned labels get a default palette instead of the secondary style.
        label_->setPalette(QPalette());
    }
    // The bar in the line's colour: the project's, grey when its colour text is no colour.
    bar_->setFraction(line.fraction);
    bar_->setColor(isUnassigned ? kit::unassignedColor(palette())
                                : kit::ProjectSwatch::color(line.project->colorHex));
    duration_->setText(kit::format::duration(line.seconds));
    // The label's accessible name carries both name and duration, so one element reads the whole
    // line.
    label_->setAccessibleName(label + ", " + duration_->text());
}

QString ProjectTotalRow::labelText() const {
    return label_->fullText();
}
QString ProjectTotalRow::durationText() const {
    return duration_->text();
}

}  // namespace kelto
