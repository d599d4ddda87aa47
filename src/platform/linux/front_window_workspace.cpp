/*
 * Presents the front window state as the workspace's frontmost application and forwards activated
 * as didActivateApplication. frontmostApplication marks the window as reported, which ties later
 * title queries to it, and identifies its application against the desktop entries.
 */
#include "platform/linux/front_window_workspace.h"

#include "platform/linux/process_facts.h"

namespace kelto::platform {

FrontWindowWorkspace::FrontWindowWorkspace(std::shared_ptr<FrontWindowState> front,
                                           std::shared_ptr<const DesktopApplications> applications,
                                           QObject* parent)
    : Workspace(parent), front_(std::move(front)), applications_(std::move(applications)) {
    connect(front_.get(), &FrontWindowState::activated, this,
            &Workspace::didActivateApplication);
}

std::optional<RunningApplication> FrontWindowWorkspace::frontmostApplication() const {
    // report, not current: it records this window so that reported lends its title only while it
    // stays in front.
    auto window = front_->report();
    if (!window) return std::nullopt;
    WindowFacts facts = window->facts;
    // When the desktop gave no executable, the name is looked up from the pid with programName.
    if (!facts.executable) facts.executable = programName(window->pid);
    auto identified = identifyApplication(facts, *applications_);
    return RunningApplication{window->pid, std::move(identified.appID),
                              std::move(identified.name)};
}

}  // namespace kelto::platform
