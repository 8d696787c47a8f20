#pragma once

#include "Modules/Data/CodeStatistics/CodeStatisticsResult.h"
#include "Storage/RecentURLItem.h"
#include "Storage/RecentURLStore.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>

// The Code Statistics screen without its widgets: the chosen folder, the scan in the
// background, the window's saved result and the shared recent-folder list. The view shows its
// state and forwards the user's actions; the folder panel is the view's, asked for through
// folderPanelRequested(). Main thread; owned by the view.
class CodeStatisticsViewModel final : public QObject
{
    Q_OBJECT
public:
    explicit CodeStatisticsViewModel(QString windowID, QObject *parent = nullptr);
    ~CodeStatisticsViewModel() override;

    [[nodiscard]] const QString &windowID() const { return m_windowID; }
    [[nodiscard]] const std::optional<QString> &folderPath() const { return m_folderPath; }
    [[nodiscard]] const std::optional<QByteArray> &folderBookmarkData() const { return m_folderBookmarkData; }
    [[nodiscard]] const std::optional<QUuid> &selectedRecentFolderID() const { return m_selectedRecentFolderID; }
    [[nodiscard]] const QList<RecentURLItem> &recentFolders() const { return m_recentFolders; }
    [[nodiscard]] const std::optional<CodeStatisticsResult> &result() const { return m_result; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    [[nodiscard]] bool isScanning() const { return m_isScanning; }
    // "codeStatisticsResults.<windowID>.json" in the storage folder.
    [[nodiscard]] QString scanResultURL() const;
    [[nodiscard]] const RecentURLStore &recentFoldersStore() const { return m_recentFoldersStore; }

    // The screen became visible: the recent folders are loaded and the saved result put back.
    void appeared();
    // The screen stopped being visible: a running scan is cancelled.
    void disappeared() { cancelScan(); }

    // Takes PATH as the folder and scans it, or says it is not a folder.
    void selectFolder(const QString &path);
    // A drop of URLS: refused while scanning or without items; the first item only is taken.
    bool handleFolderDrop(const QList<QUrl> &urls);
    void scanSelectedFolder();
    void cancelScan();
    // Rescans the folder (keeping the result on screen), or asks for the panel without one.
    void refreshScan();
    void openRecentFolder(const RecentURLItem &item);
    void clearRecentFolders();
    [[nodiscard]] QString recentFolderTitle(const RecentURLItem &item) const;

    void saveScanResult(const CodeStatisticsResult &result);
    void restoreScanResult();
    void restoreFolderAccess(const std::optional<QByteArray> &bookmark, const QString &fallbackPath);

    // A row's share of all code lines, as a fraction (0 without a result or without code).
    [[nodiscard]] double codePercentage(const CodeLanguageStatistics &row) const;
    // 0.425 as "42.5%" in LOCALE: one fraction digit, ties to the even digit.
    [[nodiscard]] static QString percentText(double fraction, const QLocale &locale = QLocale());
    // Grouped, without fraction digits.
    [[nodiscard]] static QString integerText(qint64 value, const QLocale &locale = QLocale());

    static inline const QString notAFolderMessage
        = QStringLiteral("Select a project folder instead of a file.");

Q_SIGNALS:
    void stateChanged();
    void recentFoldersChanged();
    // The folder panel should be shown (Refresh without a folder, a vanished recent folder).
    void folderPanelRequested();

private:
    void finishScan(quint64 run, const std::optional<CodeStatisticsResult> &result,
                    const std::optional<QString> &error);

    QString m_windowID;
    RecentURLStore m_recentFoldersStore;
    std::optional<QString> m_folderPath;
    std::optional<QByteArray> m_folderBookmarkData;
    std::optional<QUuid> m_selectedRecentFolderID;
    QList<RecentURLItem> m_recentFolders;
    std::optional<CodeStatisticsResult> m_result;
    std::optional<QString> m_errorMessage;
    bool m_isScanning = false;
    // The current run; 0 when none. A finished run whose number is no longer current is dropped.
    quint64 m_currentRun = 0;
    quint64 m_lastRun = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelFlag;
};
