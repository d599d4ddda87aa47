#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "platform/application_catalogue.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelto {

// Chooses one installed application (from the desktop files) to ignore, with a filter by
// name. "Ignore" hands its app id to chosen() and closes; "Cancel" closes without a word.
class AppChooser : public QDialog {
    Q_OBJECT
public:
    // The applications in the order shown.
    AppChooser(std::vector<platform::InstalledApplication> applications,
               QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }

signals:
    void chosen(const std::string& appID);

private:
    void choose();
    void filter(const QString& text);

    std::vector<platform::InstalledApplication> applications_;
    QLineEdit* filter_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* ignore_ = nullptr;
};

}  // namespace kelto
