// The main of every test program: gives the process its own XDG folders before anything reads
// them, creates the application object (offscreen for view tests) and runs GoogleTest.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#ifdef BRINDLEX_TEST_GUI
#include "Platform/WebPreview.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <QLocale>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::TemporaryXdgFolders folders;
#ifdef BRINDLEX_TEST_GUI
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Any tool on screen may start a web preview, which cannot start as root with its sandbox.
    WebPreview::prepareApplication();
#endif
    // Fixed locale and zone, so formatting tests mean the same everywhere.
    qputenv("TZ", "UTC");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
