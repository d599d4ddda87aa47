#pragma once

#include "platform/system_event_source.h"

namespace kelto::platform {

// Tests emit the signals themselves.
class FakeSystemEventSource : public SystemEventSource {
    Q_OBJECT
public:
    explicit FakeSystemEventSource(QObject* parent = nullptr) : SystemEventSource(parent) {}
};

}  // namespace kelto::platform
