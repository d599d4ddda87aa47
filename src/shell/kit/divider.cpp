/*
 * Makes a one-pixel, plain horizontal line whose colour comes from the palette's mid role.
 */
#include "shell/kit/divider.h"

#include <QFrame>

namespace kelto::kit {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    line->setFixedHeight(1);
    return line;
}

}  // namespace kelto::kit
