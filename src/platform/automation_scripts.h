#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kelto::platform {

// A script ready to run.
class CompiledScript {
public:
    virtual ~CompiledScript() = default;
    // The script's result as text; none on an error or when the result has no text.
    virtual std::optional<std::string> run() = 0;
};

// Sending scripted commands (Apple events) to other applications.
class AutomationScripts {
public:
    // Status codes of a permission check.
    static constexpr int kGranted = 0;
    static constexpr int kDenied = -1743;
    static constexpr int kConsentRequired = -1744;
    static constexpr int kProcessNotRunning = -600;

    virtual ~AutomationScripts() = default;
    // Whether this program may send commands to the application with this id, as a status
    // code; with `ask`, the user may be asked when nothing is decided yet. Safe from any thread.
    virtual int determinePermission(const std::string& bundleID, bool ask) = 0;
    // The script of a source text, compiled; none when it cannot be created or compiled.
    // Scripts are compiled and run on one thread at a time.
    virtual std::unique_ptr<CompiledScript> compile(const std::string& source) = 0;
};

}  // namespace kelto::platform
