#include "App/AppDelegate.h"

#include "Platform/UserDefaults.h"

#include <QPointer>
#include <QTimer>

AppDelegate::AppDelegate(NotificationCenter &center, QObject *parent)
    : QObject(parent), m_router(center)
{ }

void AppDelegate::setThemeInitializer(QObject *guard, std::function<void()> initializeTheme)
{
    m_themeGuard = guard;
    m_initializeTheme = std::move(initializeTheme);
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_isReady = true;
    if (m_pendingURL) {
        QTimer::singleShot(100, this, [this] {
            if (!m_pendingURL)
                return;
            const QString url = *m_pendingURL;
            handle(url);
            m_pendingURL.reset();
        });
    }
    const QString mode
        = UserDefaults::standard().string(appearanceModeKey).value_or(QStringLiteral("system"));
    if (m_applyAppearance)
        m_applyAppearance(mode);
    if (m_themeGuard && m_initializeTheme)
        m_initializeTheme();
    QPointer<AppDelegate> self(this);
    QTimer::singleShot(750, this, [self] {
        if (self && self->m_presentPendingCrashReport)
            self->m_presentPendingCrashReport();
    });
}

void AppDelegate::open(const QStringList &urls)
{
    if (urls.isEmpty())
        return;
    if (m_isReady)
        handle(urls.first());
    else
        m_pendingURL = urls.first();
}

void AppDelegate::handle(const QString &url)
{
    m_router.handle(url);
}

void AppDelegate::openFile(const QUrl &file, Module module, const QString &notification)
{
    m_router.openFile(file, module, notification);
}
