#pragma once

#include "App/LinkRouter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class NotificationCenter;

// The application delegate: finishes the launch (appearance, theme, crash-report prompt),
// keeps the application running when its last window closes, and routes what the desktop asks
// the application to open (links of the "brindlex" scheme and files), whether it comes from the
// command line, the desktop's URL handler or a second `brindlex` process. A URL that arrives
// before the launch has finished waits, the latest one winning, and is handled 0.1 seconds
// after it.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    static inline const QString appearanceModeKey = QStringLiteral("appearanceMode");

    explicit AppDelegate(NotificationCenter &center, QObject *parent = nullptr);

    // The launch steps, in order: ready; the waiting URL 0.1 s later; the saved appearance; the
    // theme; 0.75 s later the crash-report prompt.
    void applicationDidFinishLaunching();
    [[nodiscard]] bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // Only the first of URLS is used; an empty list does nothing.
    void open(const QStringList &urls);

    void handle(const QString &url);
    void openFile(const QUrl &file, Module module, const QString &notification);

    [[nodiscard]] bool isReady() const { return m_isReady; }
    [[nodiscard]] const std::optional<QString> &pendingURL() const { return m_pendingURL; }

    // "light", "dark", or anything else for following the desktop.
    void setAppearanceApplier(std::function<void(const QString &mode)> apply)
    {
        m_applyAppearance = std::move(apply);
    }
    // The theme manager's initializeTheme(), held weakly: the hook is dropped with GUARD.
    void setThemeInitializer(QObject *guard, std::function<void()> initializeTheme);
    // The crash-report prompt of the shared services, offered once after the launch.
    void setCrashReportPrompt(std::function<void()> prompt)
    {
        m_presentPendingCrashReport = std::move(prompt);
    }

private:
    LinkRouter m_router;
    std::function<void(const QString &)> m_applyAppearance;
    QPointer<QObject> m_themeGuard;
    std::function<void()> m_initializeTheme;
    std::function<void()> m_presentPendingCrashReport;
    std::optional<QString> m_pendingURL;
    bool m_isReady = false;
};
