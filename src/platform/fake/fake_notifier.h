/*
 * Records posted notifications by identifier and counts authorization requests, answering each
 * before it returns. click emits activated for an identifier, as if the user chose that
 * notification.
 */
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/notifier.h"

namespace kelto::platform {

// Notifications kept in a map; authorisation answered at once with `allowed`.
class FakeNotifier : public Notifier {
public:
    struct Shown {
        std::string title;
        std::string body;
    };

    bool allowed = true;
    int authorizationRequests = 0;
    std::map<std::string, Shown> shown;

    void requestAuthorization(std::function<void(bool granted)> answer) override {
        ++authorizationRequests;
        answer(allowed);
    }
    void post(const std::string& identifier, const std::string& title,
              const std::string& body) override {
        // Posting an identifier again replaces its title and body, so shown holds at most one
        // entry per identifier.
        shown[identifier] = {title, body};
    }
    // Removing an identifier that was never posted does nothing.
    void remove(const std::string& identifier) override { shown.erase(identifier); }

    void click(const std::string& identifier) { emit activated(identifier); }
};

}  // namespace kelto::platform
