#pragma once

#include <string>

#include "platform/linux/atspi_support.h"

namespace kelto::platform::atspi {

// Asks an application that describes its pages only to clients that ask (browsers of the
// Chromium family) to describe them to this program, once for each of its connections to the
// bus: a browser started again is a new connection and is asked again. Waits, within
// `timeout` seconds in all, until its front window shows a page with an address, so that the
// read right after it finds the page. True once the application was asked. Call under `lock()`.
bool askForPageContent(AtspiAccessible* application, const std::string& busName, float timeout);

// Whether the application of that connection was asked. Call under `lock()`.
bool wasAskedForPageContent(const std::string& busName);

}  // namespace kelto::platform::atspi
