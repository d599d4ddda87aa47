#include "core/regex_set.h"

namespace kelto {

std::optional<std::size_t> regexSetEnd(std::string_view p, std::size_t open) {
    std::size_t i = open;
    bool understood = true;
    auto enter = [&] {
        ++i;
        if (i < p.size() && p[i] == '^') ++i;
        // Whether a "]" right after the opening is literal is left alone.
        if (i < p.size() && p[i] == ']') understood = false;
    };
    enter();
    int depth = 1;
    while (understood && i < p.size() && depth > 0) {
        const char c = p[i];
        if (c == '\\') {
            if (i + 1 >= p.size() || p[i + 1] == 'Q' || p[i + 1] == 'E') return std::nullopt;
            i += 2;
        } else if (c == '[') {
            ++depth;
            enter();
        } else {
            if (c == ']') --depth;
            ++i;
        }
    }
    if (!understood || depth > 0) return std::nullopt;
    return i;
}

}  // namespace kelto
