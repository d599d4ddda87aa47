#pragma once

#include <memory>

#include "platform/fake/fake_accessibility.h"
#include "tracking/context_provider.h"

namespace kelto {

// One running application with a focused window, readable through a fake accessibility
// service.
struct FakeWindow {
    static constexpr std::int32_t pid = 42;

    std::shared_ptr<platform::FakeAccessibility> accessibility =
        std::make_shared<platform::FakeAccessibility>();
    std::shared_ptr<platform::FakeElement> application = platform::FakeElement::make();
    std::shared_ptr<platform::FakeElement> window = platform::FakeElement::make();

    FakeWindow() {
        application->set("AXFocusedWindow", window);
        accessibility->setApplication(pid, application);
    }

    void setTitle(const char* title) { window->set("AXTitle", title); }
    void setDocument(const char* document) { window->set("AXDocument", document); }
    void closeWindow() { application->remove("AXFocusedWindow"); }

    AppIdentity app(std::string bundleID, std::string name = "App") const {
        return AppIdentity{pid, std::move(bundleID), std::move(name)};
    }
};

}  // namespace kelto
