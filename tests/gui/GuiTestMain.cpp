/*
 * Runs the GUI tests offscreen; the platform must be set before QApplication is constructed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include "res/Resources.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    RegisterResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
