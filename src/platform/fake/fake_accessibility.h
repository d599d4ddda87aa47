#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/accessibility.h"

namespace kelto::platform {

// One element of a hand-built tree. Each read of it takes `delay` seconds; a read slower than
// the timeout of the application element it was reached from waits out the timeout and gives
// nothing, as the real service does.
class FakeElement {
public:
    struct Value {
        std::variant<std::string, bool, double, std::shared_ptr<FakeElement>, std::vector<Value>>
            data;
        Value(const char* s) : data(std::string(s)) {}
        Value(std::string s) : data(std::move(s)) {}
        Value(bool b) : data(b) {}
        Value(double d) : data(d) {}
        Value(std::shared_ptr<FakeElement> e) : data(std::move(e)) {}
        Value(std::vector<Value> list) : data(std::move(list)) {}
    };

    static std::shared_ptr<FakeElement> make(std::map<std::string, Value> attributes = {});

    void set(const std::string& name, Value value);
    void remove(const std::string& name);
    void setChildren(const std::vector<std::shared_ptr<FakeElement>>& children);
    // Drops every attribute (also breaks cycles a test built).
    void clear();
    void setDelay(double seconds);
    // What the element stands for; the application's own tree unless set.
    void setSource(ElementSource source) { source_.store(source); }
    ElementSource source() const { return source_.load(); }
    // After this many more reads every read fails, as when the element goes away; it then
    // reads as gone.
    void vanishAfter(int reads);
    bool hasVanished() const;
    int reads() const { return reads_.load(); }

    std::optional<Value> read(const std::string& name, float timeout);
    // Takes a write as the real service does: the attribute then reads as written. Writes of
    // a name `refuseWrites` was given for fail.
    bool write(const std::string& name, Value value);
    void refuseWrites(const std::string& name);
    // Runs after every write that was taken, with the name written.
    void setOnWrite(std::function<void(const std::string&)> onWrite);
    int writes() const { return writes_.load(); }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Value> attributes_;
    double delay_ = 0.0;
    std::optional<int> readsLeft_;
    std::atomic<int> reads_{0};
    std::set<std::string> refused_;
    std::function<void(const std::string&)> onWrite_;
    std::atomic<int> writes_{0};
    std::atomic<ElementSource> source_{ElementSource::application};
};

// Trust and one tree per process id, set by hand.
class FakeAccessibility : public Accessibility {
public:
    bool isProcessTrusted() const override { return trusted_.load(); }
    // A process without a tree gives an application element without attributes.
    AccessibilityElementRef application(std::int32_t pid, float timeout) const override;

    void setTrusted(bool trusted) { trusted_.store(trusted); }
    void setApplication(std::int32_t pid, std::shared_ptr<FakeElement> root);
    // How many application elements were asked for, and the timeout of the last one.
    int applicationRequests() const { return requests_.load(); }
    std::optional<float> lastTimeout() const;

private:
    std::atomic<bool> trusted_{true};
    mutable std::mutex mutex_;
    std::map<std::int32_t, std::shared_ptr<FakeElement>> applications_;
    mutable std::atomic<int> requests_{0};
    mutable std::optional<float> lastTimeout_;
};

}  // namespace kelto::platform
