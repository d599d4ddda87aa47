// Test main of the model test programs: one QCoreApplication for every test, so a model that
// reaches for a widget, a font or the screen fails here instead of in the program.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
