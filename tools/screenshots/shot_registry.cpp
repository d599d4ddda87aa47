/*
 * Keeps every Registrar's name and factory in one list, and hands out copies of it sorted by name.
 */
#include <algorithm>

#include "shot.h"

namespace kelto::shots {
namespace {

// Filled during static initialisation, before main.
std::vector<Entry>& entries() {
    // A function-local static is built on its first call, so a Registrar in any file finds the
    // list ready, whatever the order of static initialisation.
    static std::vector<Entry> list;
    return list;
}

}  // namespace

Registrar::Registrar(std::string name, Factory make) {
    entries().push_back({std::move(name), std::move(make)});
}

std::vector<Entry> registeredShots() {
    std::vector<Entry> out = entries();
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

}  // namespace kelto::shots
