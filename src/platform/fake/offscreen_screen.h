#pragma once

#include <QTemporaryDir>

namespace kelto::platform {

// Qt's offscreen platform offers a screen of 800 by 800, to which windows are fitted down (the
// main window then grows at a wider section's first visit, with a new backing store and a
// repaint of everything). When the offscreen platform is asked for, before the application is
// made: a screen of `width` by `height` at 96 dpi, described in a file inside `folder`, which
// must outlive the application's start.
void useLargeOffscreenScreen(const QTemporaryDir& folder, int width, int height);

}  // namespace kelto::platform
