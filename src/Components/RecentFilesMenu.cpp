#include "Components/RecentFilesMenu.h"

#include "Storage/RecentURLStore.h"

#include <QMenu>

namespace RecentFilesMenu {

void fill(QMenu *menu, const QList<RecentURLItem> &items, std::function<void()> openFile,
          std::function<void(const RecentURLItem &)> openRecent, std::function<void()> clear)
{
    fill(menu, items,
         {QStringLiteral("Open File\u2026"), QStringLiteral("Recent Files"),
          QStringLiteral("Clear Recent Files")},
         std::move(openFile), std::move(openRecent), std::move(clear));
}

void fill(QMenu *menu, const QList<RecentURLItem> &items, const Titles &titles,
          std::function<void()> openFile, std::function<void(const RecentURLItem &)> openRecent,
          std::function<void()> clear)
{
    menu->clear();
    menu->addAction(titles.open, menu, std::move(openFile));
    if (items.isEmpty())
        return;
    menu->addSeparator();
    menu->addSection(titles.section);
    for (const RecentURLItem &item : items)
        menu->addAction(RecentURLStore::menuTitle(item, items), menu,
                        [openRecent, item] { openRecent(item); });
    menu->addSeparator();
    menu->addAction(titles.clear, menu, std::move(clear));
}

} // namespace RecentFilesMenu
