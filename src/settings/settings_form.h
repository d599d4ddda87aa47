#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The pieces every settings pane is built from: a scrolling form of titled sections, rows with
// a label over a description and a control at the trailing edge, and secondary notes.
namespace kelto::settings {

// A pane's page: a scroll area whose content is a column of sections.
class SettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    // A titled section at the end of the form; items go into its layout.
    QVBoxLayout* addSection(const QString& title);
    // The section's box, to show and hide it whole.
    QGroupBox* lastSection() const { return lastSection_; }
    // Text at the end of the form, outside any section.
    QLabel* addText(const QString& text, bool secondary);
    // A widget of the pane's own at the end of the form.
    void addWidget(QWidget* widget);
    // Keeps the sections at the top.
    void finish();

private:
    QVBoxLayout* column_;
    QGroupBox* lastSection_ = nullptr;
};

// A wrapped plain-text note in the callout size and the secondary colour.
QLabel* note(const QString& text, QWidget* parent);
// A row: the title, the description under it (secondary) and `trailing` at the right.
QWidget* labelledRow(const QString& title, const QString& description, QWidget* trailing,
                     QWidget* parent);
// A button that Return never presses, sized to its title.
QPushButton* button(const QString& title, QWidget* parent);
// "Allowed" after a green check mark.
QWidget* allowedLabel(QWidget* parent);
// A picker that a scrolling wheel passing over it leaves alone unless it has the focus.
void ignoreWheelUnlessFocused(QComboBox* picker);

}  // namespace kelto::settings
