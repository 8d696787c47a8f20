#include "Modules/ModuleFavoritesStore.h"

#include "Platform/UserDefaults.h"

#include <algorithm>

ModuleFavoritesStore::ModuleFavoritesStore(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    QSet<QString> valid;
    for (Module module : Module::toolModules())
        valid.insert(module.persistenceID());
    // Stale identifiers stay in the stored array until the next change rewrites it.
    const QStringList stored = m_defaults.stringArray(favoritesKey).value_or(QStringList {});
    for (const QString &id : stored) {
        if (valid.contains(id))
            m_favoriteIDs.insert(id);
    }
}

std::vector<Module> ModuleFavoritesStore::favoriteModules() const
{
    std::vector<Module> result;
    for (Module module : Module::toolModules()) {
        if (m_favoriteIDs.contains(module.persistenceID()))
            result.push_back(module);
    }
    return result;
}

std::vector<Module> ModuleFavoritesStore::modules(ModuleGroup group) const
{
    std::vector<Module> result;
    for (Module module : Module::toolModules()) {
        if (module.group() == group && !m_favoriteIDs.contains(module.persistenceID()))
            result.push_back(module);
    }
    return result;
}

bool ModuleFavoritesStore::contains(Module module) const
{
    return m_favoriteIDs.contains(module.persistenceID());
}

void ModuleFavoritesStore::toggle(Module module)
{
    if (contains(module))
        remove(module);
    else
        add(module);
}

void ModuleFavoritesStore::add(Module module)
{
    if (module == Module::dashboard)
        return;
    m_favoriteIDs.insert(module.persistenceID());
    Q_EMIT favoriteIDsChanged();
    persist();
}

void ModuleFavoritesStore::remove(Module module)
{
    m_favoriteIDs.remove(module.persistenceID());
    Q_EMIT favoriteIDsChanged();
    persist();
}

void ModuleFavoritesStore::persist()
{
    QStringList sorted(m_favoriteIDs.begin(), m_favoriteIDs.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    m_defaults.set(favoritesKey, sorted);
}
