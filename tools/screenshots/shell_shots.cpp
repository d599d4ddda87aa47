// The shell's own views: the relaunch hint.

#include "shell/accessibility_relaunch_hint.h"
#include "shot.h"

namespace kelto::shots {
namespace {

const Registrar relaunchHint("shell-relaunch-hint", [](Context&) {
    auto hint = std::make_unique<AccessibilityRelaunchHint>([] {});
    hint->setAutoFillBackground(true);
    hint->setContentsMargins(12, 12, 12, 12);
    const QSize size(320, hint->heightForWidth(320));
    return Shot{std::move(hint), size, {}};
});

}  // namespace
}  // namespace kelto::shots
