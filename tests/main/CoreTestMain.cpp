#include "TestHome.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The tests of a subsystem's core run without any window: a QCoreApplication, with a home,
// settings and a temporary folder of their own, never the user's.
int main(int argc, char** argv)
{
    TestHome home;
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Quorvel");
    QCoreApplication::setOrganizationName("Quorvel");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
