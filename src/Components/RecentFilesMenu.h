#pragma once

#include "Storage/RecentURLItem.h"

#include <QList>

#include <functional>

class QMenu;

// The Open button's menu of a document tool: "Open File…", then the recent files under their
// menu titles and "Clear Recent Files" when there are any.
namespace RecentFilesMenu {

void fill(QMenu *menu, const QList<RecentURLItem> &items, std::function<void()> openFile,
          std::function<void(const RecentURLItem &)> openRecent, std::function<void()> clear);

} // namespace RecentFilesMenu
