#include "Modules/Data/CodeStatistics/CodeStatisticsViewModel.h"

#include "Extensions/FileManagerStorage.h"
#include "Modules/Data/CodeStatistics/CodeStatisticsScanner.h"
#include "Platform/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>

#include <cmath>

namespace {
Q_LOGGING_CATEGORY(logCodeStatistics, "brindlex.codestatistics")

// A saved result is a few kilobytes; anything far larger is not ours.
constexpr qint64 resultFileLimit = 4 * 1024 * 1024;

bool isFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

bool isReadable(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isReadable();
}
} // namespace

CodeStatisticsViewModel::CodeStatisticsViewModel(QString windowID, QObject *parent)
    : QObject(parent), m_windowID(std::move(windowID)),
      m_recentFoldersStore(RecentURLStore::forList(RecentList::CodeStatistics))
{
}

CodeStatisticsViewModel::~CodeStatisticsViewModel()
{
    cancelScan();
}

QString CodeStatisticsViewModel::scanResultURL() const
{
    return FileManager::storageURL(QStringLiteral("codeStatisticsResults.") + m_windowID
                                   + QStringLiteral(".json"));
}

void CodeStatisticsViewModel::appeared()
{
    m_recentFolders = m_recentFoldersStore.load();
    Q_EMIT recentFoldersChanged();
    restoreScanResult();
}

void CodeStatisticsViewModel::selectFolder(const QString &path)
{
    if (!isFolder(path)) {
        m_errorMessage = notAFolderMessage;
        Q_EMIT stateChanged();
        return;
    }
    m_folderPath = QFileInfo(path).absoluteFilePath();
    m_folderBookmarkData = RecentURLStore::makeBookmark(*m_folderPath);
    m_selectedRecentFolderID.reset();
    m_result.reset();
    scanSelectedFolder();
}

bool CodeStatisticsViewModel::handleFolderDrop(const QList<QUrl> &urls)
{
    if (m_isScanning || urls.isEmpty())
        return false;
    const QUrl &first = urls.first();
    if (first.isLocalFile())
        selectFolder(first.toLocalFile());
    return true;
}

void CodeStatisticsViewModel::scanSelectedFolder()
{
    if (!m_folderPath)
        return;
    cancelScan();
    m_isScanning = true;
    m_errorMessage.reset();
    const quint64 run = ++m_lastRun;
    m_currentRun = run;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelFlag = cancelled;
    Q_EMIT stateChanged();

    QPointer<CodeStatisticsViewModel> self(this);
    const QString folder = *m_folderPath;
    QThreadPool::globalInstance()->start([self, run, folder, cancelled] {
        const auto outcome = RecentURLStore::withSecurityScopedAccess(
            folder, [&] { return CodeStatisticsScanner::scan(folder, *cancelled); });
        std::optional<QString> error;
        if (outcome.error)
            error = CodeStatisticsScanner::description(*outcome.error);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, run, result = outcome.result, error] {
                if (self)
                    self->finishScan(run, result, error);
            },
            Qt::QueuedConnection);
    });
}

void CodeStatisticsViewModel::finishScan(quint64 run, const std::optional<CodeStatisticsResult> &result,
                                         const std::optional<QString> &error)
{
    // A cancelled or superseded run changes nothing.
    if (run != m_currentRun)
        return;
    if (result) {
        m_result = result;
        saveScanResult(*result);
        m_recentFolders = m_recentFoldersStore.record(result->folderPath, m_folderBookmarkData,
                                                      m_selectedRecentFolderID);
        m_selectedRecentFolderID = m_recentFolders.isEmpty()
                                       ? std::nullopt
                                       : std::optional<QUuid>(m_recentFolders.first().id);
        Q_EMIT recentFoldersChanged();
    } else {
        m_errorMessage = error.value_or(QString());
    }
    m_isScanning = false;
    m_currentRun = 0;
    m_cancelFlag.reset();
    Q_EMIT stateChanged();
}

void CodeStatisticsViewModel::cancelScan()
{
    if (m_cancelFlag)
        m_cancelFlag->store(true);
    m_cancelFlag.reset();
    m_currentRun = 0;
    if (m_isScanning) {
        m_isScanning = false;
        Q_EMIT stateChanged();
    }
}

void CodeStatisticsViewModel::refreshScan()
{
    if (m_folderPath)
        scanSelectedFolder();
    else
        Q_EMIT folderPanelRequested();
}

void CodeStatisticsViewModel::openRecentFolder(const RecentURLItem &item)
{
    const std::optional<QString> path = m_recentFoldersStore.resolve(item);
    if (!path) {
        m_recentFolders = m_recentFoldersStore.remove(item.id);
        Q_EMIT recentFoldersChanged();
        Q_EMIT folderPanelRequested();
        return;
    }
    m_folderPath = *path;
    m_folderBookmarkData = RecentURLStore::makeBookmark(*path);
    if (!m_folderBookmarkData)
        m_folderBookmarkData = item.bookmarkData;
    m_selectedRecentFolderID = item.id;
    m_result.reset();
    scanSelectedFolder();
}

void CodeStatisticsViewModel::clearRecentFolders()
{
    m_recentFoldersStore.clear();
    m_recentFolders.clear();
    m_selectedRecentFolderID.reset();
    Q_EMIT recentFoldersChanged();
}

QString CodeStatisticsViewModel::recentFolderTitle(const RecentURLItem &item) const
{
    return RecentURLStore::menuTitle(item, m_recentFolders);
}

void CodeStatisticsViewModel::saveScanResult(const CodeStatisticsResult &result)
{
    // Without a window there is no file of its own to keep the result in.
    if (m_windowID.isEmpty())
        return;
    const CodeStatisticsSnapshot snapshot{result, m_folderBookmarkData};
    AtomicFile::Options options = AtomicFile::ownerOnly();
    options.createFolders = true;
    if (const auto failure = AtomicFile::write(scanResultURL(), snapshot.encode(), options))
        qCWarning(logCodeStatistics).noquote()
            << "Failed to save Code Statistics result: " + failure->reason;
}

void CodeStatisticsViewModel::restoreScanResult()
{
    if (m_result || m_windowID.isEmpty())
        return;
    QFile file(scanResultURL());
    if (!file.open(QIODevice::ReadOnly) || file.size() > resultFileLimit)
        return;
    const QByteArray bytes = file.read(resultFileLimit + 1);
    bool wrapped = false;
    const auto snapshot = CodeStatisticsSnapshot::decode(bytes, &wrapped);
    if (!snapshot)
        return;
    m_result = snapshot->result;
    if (wrapped) {
        restoreFolderAccess(snapshot->folderBookmarkData, snapshot->result.folderPath);
    } else if (isReadable(snapshot->result.folderPath)) {
        m_folderPath = snapshot->result.folderPath;
    }
    Q_EMIT stateChanged();
}

void CodeStatisticsViewModel::restoreFolderAccess(const std::optional<QByteArray> &bookmark,
                                                  const QString &fallbackPath)
{
    // A bookmark here is the folder's absolute path; it resolves while a folder is there and
    // is never stale.
    if (bookmark) {
        const QString target = QString::fromUtf8(*bookmark);
        if (!target.isEmpty() && isFolder(target)) {
            m_folderPath = target;
            m_folderBookmarkData = bookmark;
            return;
        }
    }
    if (isReadable(fallbackPath))
        m_folderPath = fallbackPath;
}

double CodeStatisticsViewModel::codePercentage(const CodeLanguageStatistics &row) const
{
    if (!m_result)
        return 0;
    const qint64 total = m_result->codeLines();
    return total > 0 ? double(row.codeLines) / double(total) : 0.0;
}

QString CodeStatisticsViewModel::percentText(double fraction, const QLocale &locale)
{
    // nearbyint rounds ties to the even digit under the default rounding mode.
    const double tenths = std::nearbyint(fraction * 1000.0);
    return locale.toString(tenths / 10.0, 'f', 1) + locale.percent();
}

QString CodeStatisticsViewModel::integerText(qint64 value, const QLocale &locale)
{
    return locale.toString(value);
}
