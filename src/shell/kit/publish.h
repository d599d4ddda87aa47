#pragma once

#include <utility>

namespace kelto::kit {

// The one publish rule of the screens' models: the next State replaces the current one and is
// announced (`announce()`, the model's `emit changed()`) only when it differs. True when it did.
template <class State, class Announce>
bool publish(State& current, State next, Announce&& announce) {
    if (next == current) return false;
    current = std::move(next);
    announce();
    return true;
}

}  // namespace kelto::kit
