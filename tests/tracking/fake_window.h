#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "context_printer.h"
#include "platform/fake/fake_accessibility.h"
#include "tracking/context_provider.h"
#include "tracking/project_root_resolver.h"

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

    // A web page shown in the window, as browsers describe it: its own title and address.
    std::shared_ptr<platform::FakeElement> page = platform::FakeElement::make();
    void showPages(const std::vector<std::shared_ptr<platform::FakeElement>>& pages) {
        window->set("AXShownWebAreas",
                    std::vector<platform::FakeElement::Value>(pages.begin(), pages.end()));
    }
    void showPage(const char* title, const char* address) {
        page->set("AXTitle", title);
        page->set("AXDocument", address);
        showPages({page});
    }

    AppIdentity app(std::string bundleID, std::string name = "App") const {
        return AppIdentity{pid, std::move(bundleID), std::move(name)};
    }
};

// Project roots over folder listings held in memory; the home folder is "/Users/me".
struct FakeRoots {
    std::map<std::string, std::vector<std::string>> folders;
    ProjectRootResolver resolver{
        "/Users/me",
        [this](const std::string& folder) -> std::optional<std::vector<std::string>> {
            auto it = folders.find(folder);
            if (it == folders.end()) return std::nullopt;
            return it->second;
        },
        [](const std::string&) { return true; }};
};

}  // namespace kelto
