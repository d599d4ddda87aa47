#pragma once

#include <QWidget>

#include <functional>

namespace kelto {

// Shown while the accessibility bus was asked for but does not answer yet: a restart often
// helps, and the button does it.
class AccessibilityRelaunchHint : public QWidget {
    Q_OBJECT
public:
    // `relaunch` runs when the button is pressed.
    explicit AccessibilityRelaunchHint(std::function<void()> relaunch, QWidget* parent = nullptr);
};

}  // namespace kelto
