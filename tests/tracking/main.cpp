#include <gtest/gtest.h>

#include <QCoreApplication>

// One Qt application for every test: queued calls and timers need it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Set directly: it holds for the whole run, with nothing to restore.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
