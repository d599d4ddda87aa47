#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelto {
namespace kit {
class InlineError;
}

// Asks for a website to ignore. "Add" (and Return) hands the bare host to websiteAdded() and
// closes the sheet, only while the entry is a valid domain; "Cancel" closes it without a word.
class WebsiteSheet : public QDialog {
    Q_OBJECT
public:
    explicit WebsiteSheet(QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* addButton() const { return add_; }

signals:
    void websiteAdded(const std::string& domain);

private:
    void add();
    void render();

    QLineEdit* field_ = nullptr;
    QLabel* hint_ = nullptr;
    kit::InlineError* error_ = nullptr;
    QPushButton* add_ = nullptr;
};

}  // namespace kelto
