#pragma once

#include "Registry/Module.h"
#include "Storage/RecentURLStore.h"

#include <QString>
#include <QStringList>

// What sets one document tool apart on the shared document road: where its window state lives,
// its recent list, its titles and file kinds, the largest file it opens and the notifications
// it answers. A tool describes itself once; DocumentSession and DocumentWindowHost read it.
struct DocumentDescription
{
    // Every text tool opens files up to this size; a larger one is refused before it is read.
    static constexpr qint64 standardMaximumFileSize = qint64(256) << 20;

    // Window keys are "<keyPrefix>.<windowID>.<field>".
    QString keyPrefix;
    RecentList recentList = RecentList::HTMLEditor;
    // The title of a window whose document has no file.
    QString untitledTitle;
    // What Save As proposes for a document without a file.
    QString untitledFileName;
    qint64 maximumFileSize = standardMaximumFileSize;
    // A tool that only reads its files has no Save.
    bool readOnly = false;
    // Whether New starts a fresh document (a reading tool has none).
    bool offersNewDocument = true;
    // Whether the window menus' find commands search this tool's document.
    bool offersFind = true;
    // Whether the untitled title takes the edited mark too.
    bool untitledTitleShowsEdits = true;
    // The recent list is written on a queue of its own, so opening never waits for it.
    bool recentListWritesInBackground = false;

    // The panels and alerts: their object names start with objectNamePrefix.
    QString objectNamePrefix;
    QString openPanelTitle;
    // The open panel lists dot files too (".env").
    bool openPanelShowsHiddenFiles = false;
    QStringList openFilters;
    QString savePanelTitle;
    QStringList saveFilters;
    QString defaultSuffix;

    // The tool's notifications; an empty name is not observed.
    QString newDocumentNotification;
    QString openFileNotification;
    QString saveFileNotification;
    QString saveAsFileNotification;
    QString loadFromFileNotification;
    QString setInputNotification;

    // A text document tool of MODULE: keys and object names under PREFIX ("html"), titles for KIND
    // ("HTML Editor (Untitled Draft)", "Open HTML File"), "Untitled.<EXTENSION>", and the
    // module's document notifications.
    // A tool that only reads files into its text (no New, no Save): keys and object names under
    // PREFIX, its recent list, and its open panel's title and filters.
    [[nodiscard]] static DocumentDescription forReader(const QString &prefix, RecentList recentList,
                                                       const QString &openPanelTitle, QStringList openFilters);
    // The same description with the open panel's filters, the save panel's and the suffix a
    // saved name without one takes.
    [[nodiscard]] DocumentDescription withFiles(QStringList open, QStringList save, QString suffix) const;
    [[nodiscard]] static DocumentDescription forTool(Module module, const QString &prefix, const QString &kind,
                                                     const QString &extension, RecentList recentList);
};
