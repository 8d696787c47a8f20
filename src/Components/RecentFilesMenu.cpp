#include "Components/RecentFilesMenu.h"

#include "Storage/RecentURLStore.h"

#include <QMenu>

namespace RecentFilesMenu {

void fill(QMenu *menu, const QList<RecentURLItem> &items, std::function<void()> openFile,
          std::function<void(const RecentURLItem &)> openRecent, std::function<void()> clear)
{
    menu->clear();
    menu->addAction(QStringLiteral("Open File\u2026"), menu, std::move(openFile));
    if (items.isEmpty())
        return;
    menu->addSeparator();
    menu->addSection(QStringLiteral("Recent Files"));
    for (const RecentURLItem &item : items)
        menu->addAction(RecentURLStore::menuTitle(item, items), menu,
                        [openRecent, item] { openRecent(item); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Clear Recent Files"), menu, std::move(clear));
}

} // namespace RecentFilesMenu
