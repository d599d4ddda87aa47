/*
 * Stands in for the Apple-event service with maps set by hand: permission codes per application
 * id, and compile flags and results per script source. One mutex guards every map, including for
 * the Script objects that compile hands out, which run against their owner and count runs per
 * source.
 */
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/automation_scripts.h"

namespace kelto::platform {

// Scripted permission codes and script results; counts permission checks and compiles.
class FakeAutomationScripts : public AutomationScripts {
public:
    // An application without a code is not running.
    int determinePermission(const std::string& bundleID, bool ask) override {
        std::lock_guard lock(mutex_);
        ++checks_[bundleID];
        lastAsk_ = ask;
        auto it = codes_.find(bundleID);
        // Asking settles a consent-required target for good. With a code of kConsentRequired and
        // the default answer kGranted, a check without ask returns -1744, one with ask returns 0,
        // and so does every later check. An unknown id stays kProcessNotRunning even when asked.
        if (ask && it != codes_.end() && it->second == kConsentRequired) {
            it->second = answerWhenAsked_;
        }
        return it == codes_.end() ? kProcessNotRunning : it->second;
    }

    // A source without a script set does not compile.
    std::unique_ptr<CompiledScript> compile(const std::string& source) override {
        std::lock_guard lock(mutex_);
        // Counted before the lookup, so failed compiles count too.
        ++compiles_[source];
        auto it = scripts_.find(source);
        if (it == scripts_.end() || !it->second.compiles) return nullptr;
        return std::make_unique<Script>(*this, source);
    }

    void setPermission(const std::string& bundleID, int code) {
        std::lock_guard lock(mutex_);
        codes_.insert_or_assign(bundleID, code);
    }
    // What the user answers when asked about an undecided target.
    void setAnswerWhenAsked(int code) {
        std::lock_guard lock(mutex_);
        answerWhenAsked_ = code;
    }
    void setScript(const std::string& source, std::optional<std::string> result,
                   bool compiles = true) {
        std::lock_guard lock(mutex_);
        scripts_.insert_or_assign(source, Entry{std::move(result), compiles});
    }

    int permissionChecks(const std::string& bundleID) const {
        std::lock_guard lock(mutex_);
        auto it = checks_.find(bundleID);
        return it == checks_.end() ? 0 : it->second;
    }
    std::optional<bool> lastAsk() const {
        std::lock_guard lock(mutex_);
        return lastAsk_;
    }
    int compiles(const std::string& source) const {
        std::lock_guard lock(mutex_);
        auto it = compiles_.find(source);
        return it == compiles_.end() ? 0 : it->second;
    }
    int runs(const std::string& source) const {
        std::lock_guard lock(mutex_);
        auto it = runs_.find(source);
        return it == runs_.end() ? 0 : it->second;
    }

private:
    struct Entry {
        std::optional<std::string> result;
        bool compiles = true;
    };

    class Script : public CompiledScript {
    public:
        // Holds its owner by reference, so a script must not outlive the FakeAutomationScripts
        // that compiled it.
        Script(FakeAutomationScripts& owner, std::string source)
            : owner_(owner), source_(std::move(source)) {}
        std::optional<std::string> run() override {
            std::lock_guard lock(owner_.mutex_);
            ++owner_.runs_[source_];
            auto it = owner_.scripts_.find(source_);
            // The result is looked up at each run, so a setScript call after compiling changes
            // what the script returns.
            return it == owner_.scripts_.end() ? std::nullopt : it->second.result;
        }

    private:
        FakeAutomationScripts& owner_;
        std::string source_;
    };

    mutable std::mutex mutex_;
    std::map<std::string, int> codes_;
    // The code a consent-required target takes when asked; it grants unless setAnswerWhenAsked
    // says otherwise.
    int answerWhenAsked_ = kGranted;
    std::map<std::string, Entry> scripts_;
    std::map<std::string, int> checks_;
    std::map<std::string, int> compiles_;
    std::map<std::string, int> runs_;
    std::optional<bool> lastAsk_;
};

}  // namespace kelto::platform
