#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelto {

// An application whose scripting permission the program asks for, and what it gives.
struct AutomationTarget {
    std::string bundleID;
    std::string name;
    // Completes "Allow Kelto to …" style sentences.
    std::string benefit;

    bool operator==(const AutomationTarget&) const = default;

    static const std::vector<AutomationTarget>& all();
    // The members of `all()` for which `isInstalled` holds, in order.
    static std::vector<AutomationTarget> installed(
        const std::function<bool(const std::string& bundleID)>& isInstalled);
};

}  // namespace kelto
