#include "core/record_coding.h"

namespace kelto::coding {

std::string snakeCase(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 4);
    for (char c : key) {
        if (c >= 'A' && c <= 'Z') {
            if (!out.empty()) out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

void throwTypeMismatch(std::string_view key, std::string_view expected) {
    throw DecodingError("Expected " + std::string(expected) + " for key \"" + std::string(key) +
                        "\"");
}

}  // namespace kelto::coding
