#pragma once

#include <QLabel>

#include <optional>
#include <string>

namespace kelto::kit {

// The line that stands where a button would have opened a folder and nothing on the desktop
// shows folders: it says so and gives the folder's path, selectable, for the user to open it
// another way. Hidden while there is no such folder.
class UnopenedFolderLine : public QLabel {
    Q_OBJECT
public:
    explicit UnopenedFolderLine(QWidget* parent = nullptr);

    void setFolder(const std::optional<std::string>& folder);
};

}  // namespace kelto::kit
