/*
 * Records opened URLs and revealed files in public vectors and answers queries from fields tests
 * set. activate changes the front application and emits the signal that listeners wait for, while
 * setFrontmost changes it silently.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/workspace.h"

namespace kelto::platform {

class FakeWorkspace : public Workspace {
    Q_OBJECT
public:
    using Workspace::Workspace;

    std::optional<RunningApplication> frontmostApplication() const override { return frontmost_; }
    std::vector<RunningApplication> runningApplications() const override { return running; }
    void openURL(const std::string& url) override { openedURLs.push_back(url); }
    void revealFile(const std::string& path) override { revealedFiles.push_back(path); }
    bool showsFolders() const override { return folderViewer; }

    std::vector<std::string> openedURLs;
    std::vector<std::string> revealedFiles;
    std::vector<RunningApplication> running;
    // Whether the desktop has anything that shows folders.
    bool folderViewer = true;

    // Listeners are not told; use activate when they must hear of the change.
    void setFrontmost(std::optional<RunningApplication> app) { frontmost_ = std::move(app); }
    // Brings an application to the front and says so.
    void activate(RunningApplication app) {
        frontmost_ = std::move(app);
        emit didActivateApplication();
    }

private:
    // Empty until set, so frontmostApplication reports none by default.
    std::optional<RunningApplication> frontmost_;
};

}  // namespace kelto::platform
