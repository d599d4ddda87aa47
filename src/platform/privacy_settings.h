#pragma once

namespace kelto::platform {

// The desktop's settings where the user allows what the program may read.
class PrivacySettings {
public:
    enum class Pane { accessibility, automation };

    virtual ~PrivacySettings() = default;
    // Opens the pane; false when this desktop has no such place or it could not be opened.
    virtual bool open(Pane pane) = 0;
};

}  // namespace kelto::platform
