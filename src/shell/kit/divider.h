#pragma once

class QFrame;
class QWidget;

namespace kelto::kit {

// A thin horizontal line between sections, in the palette's mid colour so it shows on light and
// dark palettes alike.
QFrame* divider(QWidget* parent = nullptr);

}  // namespace kelto::kit
