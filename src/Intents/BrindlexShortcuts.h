#pragma once

#include <QList>
#include <QString>

#include <optional>

// The ready-made shortcuts: four actions the desktop offers without a shortcut being built
// first. Here they are the actions of the application's desktop entry (each opens its tool with
// no input yet, the record types at their initial values) and are listed by `brindlex-cli
// --help`.
struct AppShortcut
{
    QString intentTypeName; // "WhoisIntent"
    QString phrase; // "Domain Whois lookup on " and the application name
    QString shortTitle; // "Domain Whois"
    QString systemImageName; // "magnifyingglass"
    // The desktop entry's action: its identifier and its icon from the freedesktop names.
    QString desktopActionID; // "domain-whois"
    QString desktopIconName; // "system-search"

    // The link the shortcut opens: its action's link for the action's initial values.
    [[nodiscard]] std::optional<QString> link() const;
};

namespace BrindlexShortcuts {

inline const QString applicationName = QStringLiteral("Brindlex");

// The four shortcuts, in order, built anew on each call.
[[nodiscard]] QList<AppShortcut> appShortcuts();

} // namespace BrindlexShortcuts
