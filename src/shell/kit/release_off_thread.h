#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace kelto::kit {

// Frees what `value` held on a thread of its own, never waiting for it: a screen's data (a
// busy day's segments, say), freed in the turn that leaves the screen, costs milliseconds there.
// Only for plain values: nothing that must go on the GUI thread (pixmaps, icons, QObjects).
void releaseOffThread(std::shared_ptr<const void> value);

template <class T>
    requires(!std::is_lvalue_reference_v<T>)
void releaseOffThread(T&& value) {
    releaseOffThread(std::shared_ptr<const void>(std::make_shared<T>(std::move(value))));
}

}  // namespace kelto::kit
