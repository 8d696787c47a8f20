#include "Theme/AppAppearance.h"

#include "Platform/UserDefaults.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
constexpr int kPortalTimeoutMs = 3000;

QGuiApplication *guiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

// Read answers a variant inside a variant; the signal carries one level.
std::optional<uint> schemeFromVariant(QVariant value)
{
    for (int depth = 0; depth < 4 && value.typeId() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return scheme;
}

QPalette makePalette(const QColor &window, const QColor &windowText, const QColor &base,
                     const QColor &alternateBase, const QColor &text, const QColor &button,
                     const QColor &highlight, const QColor &disabledText, const QColor &link,
                     const QColor &placeholder)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, windowText);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, alternateBase);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, windowText);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::LinkVisited, link.darker(120));
    palette.setColor(QPalette::Light, button.lighter(150));
    palette.setColor(QPalette::Midlight, button.lighter(120));
    palette.setColor(QPalette::Mid, button.darker(130));
    palette.setColor(QPalette::Dark, button.darker(180));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

} // namespace

AppAppearance &AppAppearance::shared()
{
    static AppAppearance *instance = new AppAppearance();
    return *instance;
}

AppAppearance::AppAppearance(QObject *parent) : QObject(parent) {}

AppAppearance::~AppAppearance() = default;

QPalette AppAppearance::lightPalette()
{
    return makePalette(QColor(0xEC, 0xEC, 0xEC), QColor(0x1D, 0x1D, 0x1F), QColor(0xFF, 0xFF, 0xFF),
                       QColor(0xF4, 0xF5, 0xF5), QColor(0x1D, 0x1D, 0x1F), QColor(0xF6, 0xF6, 0xF6),
                       QColor(0x26, 0x6E, 0xD9), QColor(0xA0, 0xA0, 0xA5), QColor(0x0A, 0x5C, 0xD6),
                       QColor(0x8E, 0x8E, 0x93));
}

QPalette AppAppearance::darkPalette()
{
    QPalette palette = makePalette(QColor(0x2B, 0x2C, 0x30), QColor(0xE6, 0xE6, 0xE8), QColor(0x1E, 0x1F, 0x23),
                       QColor(0x26, 0x27, 0x2B), QColor(0xE6, 0xE6, 0xE8), QColor(0x3A, 0x3B, 0x40),
                       QColor(0x2F, 0x6F, 0xD0), QColor(0x70, 0x70, 0x76), QColor(0x5A, 0xA2, 0xFF),
                       QColor(0x86, 0x86, 0x8C));
    // Separator lines are drawn in Mid: a shade darker than the buttons would vanish into the
    // dark window, so it is a shade lighter, as visible as the light palette's.
    palette.setColor(QPalette::Mid, QColor(0x48, 0x49, 0x4E));
    return palette;
}

void AppAppearance::apply(AppearanceMode mode)
{
    m_mode = mode;
    if (!m_connected)
        connectToDesktop(QDBusConnection::sessionBus());
    update();
}

void AppAppearance::applySaved(const UserDefaults &defaults)
{
    const QString saved = defaults.string(QLatin1String(AppearanceModes::kDefaultsKey)).value_or(QString());
    const auto mode = AppearanceModes::fromRawValue(saved);
    apply(mode.value_or(AppearanceMode::system));
}

void AppAppearance::connectToDesktop(const QDBusConnection &bus)
{
    if (m_connected)
        return;
    m_connected = true;
    if (!bus.isConnected())
        return;
    QDBusConnection connection(bus);
    // The slot's argument type must be known before the first match is made.
    qRegisterMetaType<QDBusVariant>();
    connection.connect(kPortalService, kPortalPath, kSettingsInterface,
                       QStringLiteral("SettingChanged"), this,
                       SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                       kSettingsInterface, QStringLiteral("Read"));
    read << kAppearanceNamespace << kColorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(read, kPortalTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return; // no portal, or no such setting: the palette decides
        setDesktopScheme(schemeFromVariant(reply.arguments().constFirst()));
    });
}

void AppAppearance::portalSettingChanged(const QString &settingNamespace, const QString &key,
                                         const QDBusVariant &value)
{
    if (settingNamespace != kAppearanceNamespace || key != kColorSchemeKey)
        return;
    setDesktopScheme(schemeFromVariant(QVariant::fromValue(value)));
}

void AppAppearance::setDesktopScheme(std::optional<uint> scheme)
{
    // 1 prefers dark, 2 prefers light, 0 (or anything else) has no preference.
    std::optional<bool> prefersDark;
    if (scheme == 1u)
        prefersDark = true;
    else if (scheme == 2u)
        prefersDark = false;
    if (prefersDark == m_desktopPrefersDark)
        return;
    m_desktopPrefersDark = prefersDark;
    update();
    Q_EMIT systemAppearanceChanged();
}

bool AppAppearance::platformPaletteIsDark()
{
    if (!guiApplication())
        return false;
    if (!m_platformPalette)
        m_platformPalette = QGuiApplication::palette();
    return m_platformPalette->color(QPalette::Window).lightness() < 128;
}

void AppAppearance::update()
{
    bool dark = false;
    switch (m_mode) {
    case AppearanceMode::light:
        dark = false;
        break;
    case AppearanceMode::dark:
        dark = true;
        break;
    case AppearanceMode::system:
        dark = m_desktopPrefersDark ? *m_desktopPrefersDark : platformPaletteIsDark();
        break;
    }
    if (guiApplication()) {
        const bool platformDark = platformPaletteIsDark();
        // The platform's palette where it already has the wanted lightness and the user asked
        // for the system's look; an explicit one otherwise.
        if (m_mode == AppearanceMode::system && dark == platformDark)
            QGuiApplication::setPalette(*m_platformPalette);
        else
            QGuiApplication::setPalette(dark ? darkPalette() : lightPalette());
    }
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT effectiveAppearanceChanged(dark);
    }
}
