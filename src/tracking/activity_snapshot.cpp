#include "tracking/activity_snapshot.h"

#include "core/stored_enum.h"

namespace kelto {

std::string ActivitySnapshot::key() const {
    constexpr char separator = '\x1F';
    std::string out = appID;
    out += separator;
    if (context) out += toString(context->type);
    out += separator;
    if (context && context->value) out += *context->value;
    return out;
}

}  // namespace kelto
