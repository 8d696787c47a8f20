#include "Components/Document/DocumentDescription.h"

#include "Extensions/NotificationNames.h"

DocumentDescription DocumentDescription::forTool(Module module, const QString &prefix, const QString &kind,
                                                 const QString &extension, RecentList recentList)
{
    using Notifications::DocumentVerb;
    const auto name = [module](DocumentVerb verb) {
        return Notifications::documentNotification(module, verb).value_or(QString());
    };
    DocumentDescription d;
    d.keyPrefix = prefix;
    d.objectNamePrefix = prefix;
    d.recentList = recentList;
    d.untitledTitle = kind + QStringLiteral(" Editor (Untitled Draft)");
    d.untitledFileName = QStringLiteral("Untitled.") + extension;
    d.openPanelTitle = QStringLiteral("Open ") + kind + QStringLiteral(" File");
    d.savePanelTitle = QStringLiteral("Save ") + kind + QStringLiteral(" File");
    d.newDocumentNotification = name(DocumentVerb::NewDocument);
    d.openFileNotification = name(DocumentVerb::OpenFile);
    d.saveFileNotification = name(DocumentVerb::SaveFile);
    d.saveAsFileNotification = name(DocumentVerb::SaveAsFile);
    d.loadFromFileNotification = name(DocumentVerb::LoadFromFile);
    d.setInputNotification = name(DocumentVerb::SetInput);
    return d;
}

DocumentDescription DocumentDescription::withFiles(QStringList open, QStringList save, QString suffix) const
{
    DocumentDescription d = *this;
    d.openFilters = std::move(open);
    d.saveFilters = std::move(save);
    d.defaultSuffix = std::move(suffix);
    return d;
}

DocumentDescription DocumentDescription::forReader(const QString &prefix, RecentList recentList,
                                                   const QString &openPanelTitle, QStringList openFilters)
{
    DocumentDescription d;
    d.keyPrefix = prefix;
    d.objectNamePrefix = prefix;
    d.recentList = recentList;
    d.readOnly = true;
    d.offersNewDocument = false;
    d.openPanelTitle = openPanelTitle;
    d.openFilters = std::move(openFilters);
    return d;
}
