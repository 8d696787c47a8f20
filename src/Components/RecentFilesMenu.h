#pragma once

#include "Storage/RecentURLItem.h"

#include <QList>
#include <QString>

#include <functional>

class QMenu;

// The Open button's menu of a document tool: "Open File…", then the recent files under their
// menu titles and "Clear Recent Files" when there are any.
namespace RecentFilesMenu {

void fill(QMenu *menu, const QList<RecentURLItem> &items, std::function<void()> openFile,
          std::function<void(const RecentURLItem &)> openRecent, std::function<void()> clear);

// The same menu with a folder tool's words ("Choose Folder…", "Recent Folders", ...).
struct Titles
{
    QString open;
    QString section;
    QString clear;
};
void fill(QMenu *menu, const QList<RecentURLItem> &items, const Titles &titles,
          std::function<void()> openFile, std::function<void(const RecentURLItem &)> openRecent,
          std::function<void()> clear);

} // namespace RecentFilesMenu
