#pragma once

#include "Storage/RecentURLStore.h"

#include <QList>
#include <QString>

#include <optional>

// A tool's recent files as its view model keeps them: the store, and the list it last gave,
// which the Open Recent menu shows. Main thread.
class RecentFiles final
{
public:
    // BACKGROUND: the list's writes go to a serial queue instead of holding the caller.
    explicit RecentFiles(RecentList list, bool writesInBackground = false) : m_store(RecentURLStore::forList(list))
    {
        m_store.setWritesInBackground(writesInBackground);
    }

    [[nodiscard]] const QList<RecentURLItem> &items() const { return m_items; }
    void load() { m_items = m_store.load(); }
    void record(const QString &path, const std::optional<QByteArray> &bookmarkData,
                const std::optional<QUuid> &replacing = std::nullopt)
    {
        m_items = m_store.record(path, bookmarkData, replacing);
    }
    // Where to open ITEM; an item whose file is gone is dropped from the list instead.
    [[nodiscard]] std::optional<QString> resolveOrForget(const RecentURLItem &item)
    {
        std::optional<QString> path = m_store.resolve(item);
        if (!path)
            m_items = m_store.remove(item.id);
        return path;
    }
    // ITEM's title in the Open Recent menu.
    [[nodiscard]] QString title(const RecentURLItem &item) const { return RecentURLStore::menuTitle(item, m_items); }
    void clear()
    {
        m_store.clear();
        m_items.clear();
    }

private:
    RecentURLStore m_store;
    QList<RecentURLItem> m_items;
};
