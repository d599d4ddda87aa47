#pragma once

#include <QColor>
#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/projects/project_editor.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kelto {

// The sheet that creates a project or sub-project or edits one: name, palette or custom colour,
// icon and parent. It keeps only the draft; Save hands the draft, its name trimmed, to `onSave`
// and closes. Window-modal, opened with open().
class ProjectEditorSheet : public QDialog {
    Q_OBJECT
public:
    ProjectEditorSheet(const ProjectEditorSetup& setup,
                       std::function<void(const ProjectDraft&)> onSave, QWidget* parent = nullptr);

    // New data while open: the title and the parent choices follow, the draft stays.
    void setSetup(const ProjectEditorSetup& setup);

    const ProjectDraft& draft() const { return draft_; }
    QLineEdit* nameField() const { return name_; }
    QPushButton* saveButton() const { return save_; }
    QComboBox* parentPicker() const { return parent_; }
    // The palette's swatches in palette order, and the icon cells (no icon first).
    const std::vector<QToolButton*>& swatches() const { return swatches_; }
    const std::vector<QToolButton*>& iconCells() const { return iconCells_; }
    // Sets a colour as the custom colour well does.
    void pickCustomColor(const QColor& color);

    // The stored text of a picked colour: sRGB components times 255, rounded half away from
    // zero and clamped, as "#RRGGBB"; "#000000" for a colour that cannot be converted.
    static std::string hexOf(const QColor& color);

private:
    void render();

    ProjectEditorSetup setup_;
    ProjectDraft draft_;
    std::function<void(const ProjectDraft&)> onSave_;
    QLineEdit* name_;
    std::vector<QToolButton*> swatches_;
    QToolButton* custom_;
    std::vector<QToolButton*> iconCells_;
    QComboBox* parent_;
    QPushButton* save_;
};

}  // namespace kelto
