/*
 * Builds the window-modal sheet that edits a ProjectDraft. It has a name field, a two-row palette
 * of swatch buttons plus a custom colour button, a grid of icon cells that starts with "no icon",
 * and a parent combo box. Each edit changes draft_ and calls render, which recomputes the swatch
 * rings, the checked icon cell, the current parent and whether Save is enabled, all from the
 * draft. setSetup swaps the title and the parent choices but keeps the draft. Save passes the
 * trimmed draft to onSave and accepts.
 */
#include "mainwindow/projects/project_editor_sheet.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "projects/project_palette.h"
#include "shell/kit/capped_text.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/project_swatch.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/sheet_buttons.h"
#include "shell/kit/symbols.h"

namespace kelto {
namespace {

// These are the dot diameter, ring width and gap between dot and ring, plus the icon cell size, in
// device-independent pixels.
constexpr int kDot = 16;
constexpr int kRing = 2;
constexpr int kRingGap = 3;
constexpr int kCell = 24;

// A dot of the colour, with the selection ring around it when `selected`.
QIcon swatchIcon(const QColor& color, bool selected, const QColor& ring) {
    // side is 16 + 2*(2+3) = 26. The pixmap is 52×52 with device pixel ratio 2, so it draws as
    // 26×26 and stays sharp on high-density screens.
    const int side = kDot + 2 * (kRing + kRingGap);
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dot(kRing + kRingGap, kRing + kRingGap, kDot, kDot);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(dot);
    if (selected) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ring, kRing));
        const double inset = kRing / 2.0;
        // A pen is centred on its path, so insetting by half the pen width keeps the 2-pixel ring
        // inside the 26-pixel square.
        p.drawEllipse(QRectF(inset, inset, side - kRing, side - kRing));
    }
    return QIcon(pixmap);
}

QToolButton* plainButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    // With TabFocus, a click does not take focus away from the name field, but Tab still reaches
    // the button.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

ProjectEditorSheet::ProjectEditorSheet(const ProjectEditorSetup& setup,
                                       std::function<void(const ProjectDraft&)> onSave,
                                       QWidget* parent)
    : QDialog(parent),
      setup_(setup),
      draft_(setup.draft),
      onSave_(std::move(onSave)),
      name_(new QLineEdit),
      // Parented by the layout, after the name field: the sheet opens with the name focused.
      custom_(plainButton(nullptr)),
      parent_(new QComboBox) {
    setWindowModality(Qt::WindowModal);
    setFixedWidth(520);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    name_->setText(kit::qtext(draft_.name));
    name_->setAccessibleName(kit::L("Name"));
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.name = text.toStdString();
        render();
    });
    form->addRow(kit::L("Name"), name_);

    // Two rows, so that the sheet's width leaves the label its room.
    auto* colors = new QGridLayout;
    colors->setHorizontalSpacing(6);
    colors->setVerticalSpacing(2);
    // Rounds up, so an odd palette puts the extra colour in the first row: 11 colours gives 6 per
    // row. The custom button then sits in row 0 at column kPerRow.
    constexpr int kPerRow = static_cast<int>(ProjectPalette::colors.size() + 1) / 2;
    for (std::string_view hex : ProjectPalette::colors) {
        auto* b = plainButton(nullptr);
        b->setAccessibleName(kit::L("Colour %@", hex));
        b->setIconSize(QSize(kDot + 2 * (kRing + kRingGap), kDot + 2 * (kRing + kRingGap)));
        connect(b, &QToolButton::clicked, this, [this, hex] {
            draft_.colorHex = std::string(hex);
            render();
        });
        const int i = static_cast<int>(swatches_.size());
        swatches_.push_back(b);
        colors->addWidget(b, i / kPerRow, i % kPerRow);
    }
    custom_->setAccessibleName(kit::L("Custom colour"));
    kit::setPlainToolTip(custom_, kit::L("Custom colour"));
    custom_->setIconSize(QSize(kDot + 2 * (kRing + kRingGap), kDot + 2 * (kRing + kRingGap)));
    connect(custom_, &QToolButton::clicked, this, [this] {
        // The dialog opens on the draft's colour as ProjectSwatch resolves it and deletes itself
        // on close. Only colorSelected changes the draft, so cancelling leaves the draft as it
        // was.
        auto* dialog = new QColorDialog(kit::ProjectSwatch::color(draft_.colorHex), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QColorDialog::ShowAlphaChannel, false);
        dialog->setWindowTitle(kit::L("Custom colour"));
        connect(dialog, &QColorDialog::colorSelected, this,
                [this](const QColor& color) { pickCustomColor(color); });
        dialog->open();
    });
    colors->addWidget(custom_, 0, kPerRow);
    auto* colorsBox = new QHBoxLayout;
    colorsBox->addLayout(colors);
    colorsBox->addStretch(1);
    form->addRow(kit::L("Colour"), colorsBox);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Cell 0 stands for no icon, then the cells follow ProjectEditor::icons in order; render
    // relies on the same i-1 mapping.
    std::vector<std::optional<std::string>> cells{std::nullopt};
    for (std::string_view icon : ProjectEditor::icons) cells.emplace_back(std::string(icon));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto* b = plainButton(nullptr);
        b->setCheckable(true);
        b->setFixedSize(kCell + 4, kCell + 4);
        b->setIconSize(QSize(kCell - 6, kCell - 6));
        const auto icon = cells[i];
        b->setIcon(icon ? kit::symbolIcon(*icon)
                        : kit::symbolIcon("circle.slash", palette().color(QPalette::PlaceholderText)));
        const QString tip = icon ? kit::qtext(*icon) : kit::L("No icon");
        kit::setPlainToolTip(b, tip);
        b->setAccessibleName(tip);
        connect(b, &QToolButton::clicked, this, [this, icon] {
            draft_.icon = icon;
            render();
        });
        iconCells_.push_back(b);
        // Nine cells per row: the 17 cells fill a row of 9 and a row of 8.
        grid->addWidget(b, static_cast<int>(i / 9), static_cast<int>(i % 9));
    }
    auto* gridBox = new QHBoxLayout;
    gridBox->addLayout(grid);
    gridBox->addStretch(1);
    form->addRow(kit::L("Icon"), gridBox);

    parent_->setAccessibleName(kit::L("Inside"));
    // A very long name must not widen the sheet.
    parent_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    parent_->setMinimumContentsLength(24);
    // Only a choice of the user changes the parent: an archived parent that no entry stands
    // for stays in the draft.
    connect(parent_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = parent_->itemData(index);
        // Entry 0 has no item data, so choosing it sets the draft to top level.
        draft_.parentID = id.isValid() ? std::optional(id.toString().toStdString()) : std::nullopt;
    });
    form->addRow(kit::L("Inside"), parent_);
    column->addLayout(form);

    save_ = kit::addSheetButtons(this, column, kit::L("Save"));
    connect(save_, &QPushButton::clicked, this, [this] {
        // Repeats canSave, so onSave only ever receives a draft whose name is not blank.
        if (!ProjectEditor::canSave(draft_)) return;
        onSave_(ProjectEditor::finished(draft_));
        accept();
    });

    setSetup(setup);
    // Focus is set last, after every widget exists.
    name_->setFocus();
}

void ProjectEditorSheet::setSetup(const ProjectEditorSetup& setup) {
    setup_ = setup;
    setWindowTitle(kit::L(setup_.title));
    // The project names as they are, "&" included.
    parent_->clear();
    parent_->addItem(kit::L("No parent (top level)"));
    for (const auto& choice : setup_.parentChoices) {
        parent_->addItem(kit::cappedText(kit::qtext(ProjectEditor::choiceLabel(choice)), 300),
                         kit::qtext(choice.project.id));
    }
    render();
}

void ProjectEditorSheet::pickCustomColor(const QColor& color) {
    draft_.colorHex = hexOf(color);
    render();
}

std::string ProjectEditorSheet::hexOf(const QColor& color) {
    const QColor rgb = color.toRgb();
    // An invalid colour, or one that fails to convert to RGB, is stored as "#000000".
    if (!color.isValid() || !rgb.isValid()) return "#000000";
    return ProjectPalette::hex({rgb.redF(), rgb.greenF(), rgb.blueF()});
}

void ProjectEditorSheet::render() {
    const QColor ring = palette().color(QPalette::WindowText);
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        const std::string_view hex = ProjectPalette::colors[i];
        swatches_[i]->setIcon(swatchIcon(kit::ProjectSwatch::color(hex),
                                         ProjectEditor::sameColor(hex, draft_.colorHex), ring));
    }
    custom_->setIcon(swatchIcon(kit::ProjectSwatch::color(draft_.colorHex), false, ring));
    for (std::size_t i = 0; i < iconCells_.size(); ++i) {
        const std::optional<std::string> icon =
            i == 0 ? std::nullopt : std::optional(std::string(ProjectEditor::icons[i - 1]));
        iconCells_[i]->setChecked(icon == draft_.icon);
    }
    // With no parentID, the current entry is 0. A parentID that matches no entry (for example an
    // archived parent) leaves the index at -1, so the combo box shows no selection while the draft
    // keeps the id.
    int current = draft_.parentID ? -1 : 0;
    for (int i = 1; draft_.parentID && i < parent_->count(); ++i) {
        if (parent_->itemData(i).toString().toStdString() == *draft_.parentID) current = i;
    }
    parent_->setCurrentIndex(current);
    // Save follows canSave on every render, which includes each keystroke in the name field.
    save_->setEnabled(ProjectEditor::canSave(draft_));
}

}  // namespace kelto
