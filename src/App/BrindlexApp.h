#pragma once

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class MainWindow;

// The application's composition root: builds the objects every window shares, opens the main
// windows and owns them. Closing the last window does not quit.
class BrindlexApp final : public QObject
{
    Q_OBJECT

public:
    // The process entry: sets up the application object and runs its event loop.
    static int run(int argc, char **argv);

    BrindlexApp();
    ~BrindlexApp() override;

    // Opens a new main window and shows it.
    MainWindow *openMainWindow();
    // Brings a main window forward, opening one when none is open.
    void showMainWindow();

    // Links and files handed over from outside: this process's own command line (after the
    // first window opens) and later `brindlex ARG...` processes. brindlex links come as given,
    // files as absolute paths. For now it only brings a window forward; the link router
    // listens to externalArgumentsReceived.
    void handleExternalArguments(const QStringList &arguments);

    [[nodiscard]] const std::vector<MainWindow *> &mainWindows() const { return m_windows; }

Q_SIGNALS:
    void externalArgumentsReceived(const QStringList &arguments);

private:
    std::vector<MainWindow *> m_windows;
};
