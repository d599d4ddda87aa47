#pragma once

#include <QWidget>

#include <functional>

#include "projects/project_suggestions.h"

class QLabel;
class QPushButton;

namespace kelto {

namespace kit {
class ElidedLabel;
}

// A suggested project in the list: "Create a project for <name>?", its unassigned time and days,
// its folder as it was recorded, and the buttons "Create Project" and "Not Now".
class SuggestionRow : public QWidget {
    Q_OBJECT
public:
    SuggestionRow(std::function<void()> onCreate, std::function<void()> onDismiss,
                  QWidget* parent = nullptr);

    // The row's texts (title, detail, root) as the list decided them.
    void setTexts(const QString& title, const QString& detail, const QString& root);

    QPushButton* createButton() const { return create_; }
    QPushButton* dismissButton() const { return dismiss_; }

private:
    kit::ElidedLabel* title_;
    kit::ElidedLabel* detail_;
    kit::ElidedLabel* root_;
    QPushButton* create_;
    QPushButton* dismiss_;
};

}  // namespace kelto
