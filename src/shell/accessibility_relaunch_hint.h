#pragma once

#include <QWidget>

#include <functional>

namespace kelto {

// Shown while the accessibility bus was asked for but does not answer yet. Kelto itself follows
// the bus from its next sample; applications started before it was on join it once restarted.
class AccessibilityRelaunchHint : public QWidget {
    Q_OBJECT
public:
    // `relaunch` runs when the button is pressed.
    explicit AccessibilityRelaunchHint(std::function<void()> relaunch, QWidget* parent = nullptr);
};

}  // namespace kelto
