#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/login_item.h"

namespace kelto::platform {

// A login item driven by hand: `failure` makes the next changes throw it.
class FakeLoginItem : public LoginItem {
public:
    Status status() const override { return status_; }
    void registerItem() override {
        if (failure) throw std::runtime_error(*failure);
        status_ = registering;
    }
    void unregisterItem() override {
        if (failure) throw std::runtime_error(*failure);
        status_ = Status::notRegistered;
    }

    void setStatus(Status status) { status_ = status; }

    std::optional<std::string> failure;
    // What a successful registration leads to.
    Status registering = Status::enabled;

private:
    Status status_ = Status::notRegistered;
};

}  // namespace kelto::platform
