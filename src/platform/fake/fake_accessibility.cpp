/*
 * Gives tests a hand-built accessibility tree behind the platform interfaces. FakeAccessibility
 * maps process ids to root FakeElements and hands out FakeElementHandle wrappers that carry the
 * requested timeout. A read through a handle calls FakeElement::read with that timeout and wraps
 * every element it finds, including those inside lists, in a new handle with the same timeout.
 * Each FakeElement guards its state with its own mutex, so tests may change it while readers run
 * on other threads.
 */
#include "platform/fake/fake_accessibility.h"

#include <chrono>
#include <thread>

namespace kelto::platform {
namespace {

// What callers see of a node: reads carry the timeout of the application element.
class FakeElementHandle : public AccessibilityElement {
public:
    FakeElementHandle(std::shared_ptr<FakeElement> node, float timeout)
        : node_(std::move(node)), timeout_(timeout) {}

    std::optional<AccessibilityValue> attribute(std::string_view name) const override {
        auto value = node_->read(std::string(name), timeout_);
        if (!value) return std::nullopt;
        return convert(*value);
    }

    bool setAttribute(std::string_view name, const AccessibilityValue& value) const override {
        // Only boolean values are written; a value of any other kind fails without touching the
        // node.
        const bool* flag = std::get_if<bool>(&value.data);
        return flag && node_->write(std::string(name), *flag);
    }

    // Sameness is the identity of the underlying node, so two handles from separate reads of the
    // same node compare equal.
    bool isSameElement(const AccessibilityElement& other) const override {
        const auto* handle = dynamic_cast<const FakeElementHandle*>(&other);
        return handle && handle->node_ == node_;
    }

    ElementSource source() const override { return node_->source(); }
    bool isGone() const override { return node_->hasVanished(); }

private:
    AccessibilityValue convert(const FakeElement::Value& value) const {
        struct Visitor {
            const FakeElementHandle& self;
            AccessibilityValue operator()(const std::string& s) { return {s}; }
            AccessibilityValue operator()(bool b) { return {b}; }
            AccessibilityValue operator()(double d) { return {d}; }
            AccessibilityValue operator()(const std::shared_ptr<FakeElement>& e) {
                // Children keep the timeout of the application element they were reached from.
                return {std::make_shared<FakeElementHandle>(e, self.timeout_)};
            }
            AccessibilityValue operator()(const std::vector<FakeElement::Value>& list) {
                std::vector<AccessibilityValue> out;
                for (const auto& item : list) out.push_back(self.convert(item));
                return {std::move(out)};
            }
        };
        return std::visit(Visitor{*this}, value.data);
    }

    std::shared_ptr<FakeElement> node_;
    float timeout_;
};

}  // namespace

std::shared_ptr<FakeElement> FakeElement::make(std::map<std::string, Value> attributes) {
    auto element = std::make_shared<FakeElement>();
    element->attributes_ = std::move(attributes);
    return element;
}

void FakeElement::set(const std::string& name, Value value) {
    std::lock_guard lock(mutex_);
    attributes_.insert_or_assign(name, std::move(value));
}

void FakeElement::remove(const std::string& name) {
    std::lock_guard lock(mutex_);
    attributes_.erase(name);
}

void FakeElement::setChildren(const std::vector<std::shared_ptr<FakeElement>>& children) {
    std::vector<Value> list(children.begin(), children.end());
    set(std::string(attribute::children), Value(std::move(list)));
}

void FakeElement::clear() {
    std::lock_guard lock(mutex_);
    attributes_.clear();
}

void FakeElement::setDelay(double seconds) {
    std::lock_guard lock(mutex_);
    delay_ = seconds;
}

// With vanishAfter(2), two more reads still answer as the budget falls to 0. The third read and
// every later one give nothing, and hasVanished turns true. Before any call, the element never
// vanishes.
void FakeElement::vanishAfter(int reads) {
    std::lock_guard lock(mutex_);
    readsLeft_ = reads;
}

bool FakeElement::hasVanished() const {
    std::lock_guard lock(mutex_);
    return readsLeft_ && *readsLeft_ <= 0;
}

std::optional<FakeElement::Value> FakeElement::read(const std::string& name, float timeout) {
    // Counted before any check, so failed and timed-out reads count too.
    ++reads_;
    double delay;
    {
        std::lock_guard lock(mutex_);
        if (readsLeft_) {
            if (*readsLeft_ <= 0) return std::nullopt;
            --*readsLeft_;
        }
        delay = delay_;
    }
    // With delay 3 and timeout 1, the read sleeps 1 second and gives nothing. With delay 0.5, it
    // sleeps 0.5 seconds and then looks the name up, so values set during the wait are seen. The
    // sleep runs without the lock.
    const bool timesOut = delay > static_cast<double>(timeout);
    const double wait = timesOut ? static_cast<double>(timeout) : delay;
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    if (timesOut) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto it = attributes_.find(name);
    if (it == attributes_.end()) return std::nullopt;
    return it->second;
}

bool FakeElement::write(const std::string& name, Value value) {
    std::function<void(const std::string&)> onWrite;
    {
        std::lock_guard lock(mutex_);
        if (refused_.contains(name)) return false;
        attributes_.insert_or_assign(name, std::move(value));
        // The callback is copied under the lock and run after the lock is released, so it may call
        // set or write on this element without blocking on the same mutex.
        onWrite = onWrite_;
    }
    ++writes_;
    if (onWrite) onWrite(name);
    return true;
}

void FakeElement::refuseWrites(const std::string& name) {
    std::lock_guard lock(mutex_);
    refused_.insert(name);
}

void FakeElement::setOnWrite(std::function<void(const std::string&)> onWrite) {
    std::lock_guard lock(mutex_);
    onWrite_ = std::move(onWrite);
}

AccessibilityElementRef FakeAccessibility::application(std::int32_t pid, float timeout) const {
    ++requests_;
    std::lock_guard lock(mutex_);
    lastTimeout_ = timeout;
    auto it = applications_.find(pid);
    // An unknown pid gets a fresh empty element that is not stored, so two such requests never
    // compare as the same element.
    auto root = it != applications_.end() ? it->second : FakeElement::make();
    return std::make_shared<FakeElementHandle>(std::move(root), timeout);
}

void FakeAccessibility::setApplication(std::int32_t pid, std::shared_ptr<FakeElement> root) {
    std::lock_guard lock(mutex_);
    applications_.insert_or_assign(pid, std::move(root));
}

std::optional<float> FakeAccessibility::lastTimeout() const {
    std::lock_guard lock(mutex_);
    return lastTimeout_;
}

}  // namespace kelto::platform
