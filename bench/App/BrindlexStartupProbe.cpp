// The application exactly as `brindlex` starts it, reporting its first main window.
#include "App/BrindlexApp.h"
#include "StartupProbe.h"

#include <QCoreApplication>

static void installProbe()
{
    installFirstWindowProbe("ContentView");
}
Q_COREAPP_STARTUP_FUNCTION(installProbe)

int main(int argc, char **argv)
{
    return BrindlexApp::run(argc, argv);
}
