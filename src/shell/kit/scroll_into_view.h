#pragma once

class QWidget;

namespace kelto::kit {

// Scrolls every scroll area that holds `target` so that it is in view: the focus that Tab
// moves never lands on a control out of sight.
void scrollIntoView(QWidget* target);

}  // namespace kelto::kit
