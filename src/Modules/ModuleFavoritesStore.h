#pragma once

#include "Registry/Module.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <vector>

class UserDefaults;

// The application-wide set of favourite tools, kept in the user defaults under
// "modules.favoriteIDs" as a sorted array of persistence identifiers. One instance exists per
// run (built by the application entry over the standard defaults) and every window shares it,
// so a star set in one window shows everywhere at once.
class ModuleFavoritesStore final : public QObject
{
    Q_OBJECT

public:
    static inline const QString favoritesKey = QStringLiteral("modules.favoriteIDs");

    explicit ModuleFavoritesStore(UserDefaults &defaults, QObject *parent = nullptr);

    [[nodiscard]] const QSet<QString> &favoriteIDs() const { return m_favoriteIDs; }
    // The favourite tools in declaration order.
    [[nodiscard]] std::vector<Module> favoriteModules() const;
    // The tools of GROUP that are not favourites, in declaration order.
    [[nodiscard]] std::vector<Module> modules(ModuleGroup group) const;
    [[nodiscard]] bool contains(Module module) const;

    void toggle(Module module);
    // Ignored for the dashboard.
    void add(Module module);
    // Persists also when MODULE was not a favourite.
    void remove(Module module);

Q_SIGNALS:
    void favoriteIDsChanged();

private:
    void persist();

    UserDefaults &m_defaults;
    QSet<QString> m_favoriteIDs;
};
