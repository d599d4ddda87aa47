#pragma once

#include <QString>

#include <string>
#include <vector>

namespace kelto {

// The one sentence that names the browsers whose web pages are recorded only once they have
// been started again (they started before the accessibility bus was on); empty for none. The
// names, which come from the desktop, are isolated from the sentence's own text.
QString browserRestartNotice(const std::vector<std::string>& browsers);

}  // namespace kelto
