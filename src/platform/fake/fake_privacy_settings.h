#pragma once

#include <vector>

#include "platform/privacy_settings.h"

namespace kelto::platform {

// Records which panes were asked for; `opens` tells whether the desktop had them.
class FakePrivacySettings : public PrivacySettings {
public:
    bool opens = true;
    std::vector<Pane> opened;

    bool open(Pane pane) override {
        opened.push_back(pane);
        return opens;
    }
};

}  // namespace kelto::platform
