#pragma once

#include <QCoreApplication>

namespace kelto::testing {

// The one Qt application object of a test program, made on first use.
inline QCoreApplication& qtApplication() {
    static int argc = 1;
    static char name[] = "kelto-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
    return *app;
}

}  // namespace kelto::testing
