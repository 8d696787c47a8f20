#include "Modules/Network/IndexNow/IndexNowViewModel.h"

#include "Modules/Network/IndexNow/IndexNowDiagnostics.h"
#include "Platform/UserDefaults.h"

#include <QSet>

namespace {

QString plural(qsizetype count, const char *singular, const char *pluralSuffix)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(singular)
        + (count == 1 ? QString() : QLatin1String(pluralSuffix));
}

} // namespace

IndexNowViewModel::IndexNowViewModel(Parts parts, QObject *parent)
    : QObject(parent),
      m_windowID(parts.windowID),
      m_profiles(parts.windowID, parts.defaults ? *parts.defaults : UserDefaults::standard()),
      m_parser(parts.limits),
      m_submitter(parts.endpoint),
      m_cache(parts.cachePath.isEmpty() ? std::make_unique<URLCache>()
                                        : std::make_unique<URLCache>(parts.cachePath))
{
    const auto changed = [this] { Q_EMIT stateChanged(); };
    connect(&m_parser, &SitemapParser::isFetchingChanged, this, changed);
    connect(&m_parser, &SitemapParser::urlsChanged, this, changed);
    connect(&m_parser, &SitemapParser::errorMessageChanged, this, changed);
    connect(&m_parser, &SitemapParser::discoveredURLsCountChanged, this, changed);
    connect(&m_parser, &SitemapParser::discoveredIndexesCountChanged, this, changed);
    connect(&m_submitter, &SitemapSubmitter::isSubmittingChanged, this, changed);
    connect(&m_submitter, &SitemapSubmitter::submittedURLsChanged, this,
            [this] { markSubmitted(); });
    connect(&m_submitter, &SitemapSubmitter::failedURLsChanged, this, [this] { markFailed(); });
}

void IndexNowViewModel::loadProfiles()
{
    m_profiles.loadProfiles();
    // Shown again after another window removed this one's profile: its rows go with it.
    if (m_loaded) {
        selectionMayHaveChanged();
        return;
    }
    m_loaded = true;
    m_lastSelection = m_profiles.selectedProfileID();
    Q_EMIT stateChanged();
}

void IndexNowViewModel::selectProfile(const QString &id)
{
    m_profiles.setSelectedProfileID(id);
    selectionMayHaveChanged();
}

void IndexNowViewModel::selectionMayHaveChanged()
{
    const QString selection = m_profiles.selectedProfileID();
    if (selection != m_lastSelection) {
        m_lastSelection = selection;
        resetResults();
    }
    Q_EMIT stateChanged();
}

void IndexNowViewModel::presentAddProfileSheet()
{
    if (isProfileToolbarDisabled())
        return;
    m_profiles.presentAddProfileSheet();
    Q_EMIT stateChanged();
}

void IndexNowViewModel::presentEditProfileSheet()
{
    if (isEditProfileDisabled())
        return;
    m_profiles.presentEditProfileSheet();
    Q_EMIT stateChanged();
}

void IndexNowViewModel::saveProfileFromSheet()
{
    m_profiles.saveProfileFromSheet();
    selectionMayHaveChanged();
}

void IndexNowViewModel::cancelProfileSheet()
{
    m_profiles.cancelProfileSheet();
    Q_EMIT stateChanged();
}

void IndexNowViewModel::confirmProfileDeletion()
{
    if (isRemoveProfileDisabled())
        return;
    m_profiles.confirmProfileDeletion();
    Q_EMIT stateChanged();
}

void IndexNowViewModel::removeSelectedProfile()
{
    m_profiles.removeSelectedProfile();
    selectionMayHaveChanged();
}

void IndexNowViewModel::dismissDeleteProfileConfirmation()
{
    m_profiles.dismissDeleteProfileConfirmation();
    Q_EMIT stateChanged();
}

QString IndexNowViewModel::refreshIconName() const
{
    return isRefreshing() ? QStringLiteral("icons8-stop") : QStringLiteral("icons8-refresh");
}

QString IndexNowViewModel::submitIconName() const
{
    return isSubmitting() ? QStringLiteral("icons8-stop") : QStringLiteral("icons8-send");
}

std::optional<QString> IndexNowViewModel::sitemapErrorAlertMessage() const
{
    const std::optional<QString> &message = m_parser.errorMessage();
    if (!message)
        return std::nullopt;
    return message->isEmpty() ? QStringLiteral("Unknown error") : *message;
}

void IndexNowViewModel::dismissSitemapError()
{
    m_parser.setErrorMessage(std::nullopt);
}

std::optional<QString> IndexNowViewModel::statusMessage() const
{
    if (isRefreshing())
        return QStringLiteral("Refreshing sitemap…");
    if (isSubmitting())
        return QStringLiteral("Submitting URLs…");
    const qsizetype indexes = m_parser.discoveredIndexesCount();
    const qsizetype urls = m_parser.discoveredURLsCount();
    if (indexes >= 1)
        return QStringLiteral("Discovered %1 and %2.")
            .arg(plural(indexes, "sitemap index", "es"), plural(urls, "URL", "s"));
    if (urls >= 1)
        return QStringLiteral("Discovered %1.").arg(plural(urls, "URL", "s"));
    return std::nullopt;
}

bool IndexNowViewModel::isProfileToolbarDisabled() const
{
    return isRefreshing() || isSubmitting();
}

bool IndexNowViewModel::isEditProfileDisabled() const
{
    return m_profiles.profiles().isEmpty() || !m_profiles.hasSelectedProfile()
        || isProfileToolbarDisabled();
}

bool IndexNowViewModel::isRefreshDisabled() const
{
    return m_profiles.profiles().isEmpty() || (!isRefreshing() && !m_profiles.hasSelectedProfile())
        || isSubmitting();
}

bool IndexNowViewModel::isSubmitDisabled() const
{
    return m_profiles.profiles().isEmpty()
        || (!isSubmitting()
            && (!m_profiles.hasSelectedProfile() || m_parser.urls().isEmpty() || isRefreshing()));
}

void IndexNowViewModel::refreshButtonClicked()
{
    if (isRefreshDisabled())
        return;
    if (isRefreshing())
        m_parser.cancel();
    else
        refreshSitemap();
}

void IndexNowViewModel::submitButtonClicked()
{
    if (isSubmitDisabled())
        return;
    if (isSubmitting())
        m_submitter.cancel();
    else
        submitURLs();
}

void IndexNowViewModel::refreshSitemap()
{
    const auto profile = m_profiles.selectedProfile();
    const QUrl url = profile ? QUrl(profile->sitemapURL, QUrl::StrictMode) : QUrl();
    if (!profile || !url.isValid() || url.isRelative()) {
        printIndexNowDiagnostic(QStringLiteral("Invalid URL"));
        return;
    }
    m_parser.fetch(url);
    m_rowsProfileID = profile->id.toString();
    m_rowsGeneration = m_parser.generation();
}

void IndexNowViewModel::submitURLs()
{
    const auto profile = m_profiles.selectedProfile();
    const QString host = profile ? QUrl(profile->sitemapURL).host() : QString();
    if (!profile || host.isEmpty()) {
        printIndexNowDiagnostic(QStringLiteral("Invalid sitemap host"));
        return;
    }
    if (m_parser.urls().isEmpty() || profile->id.toString() != m_rowsProfileID
        || m_parser.generation() != m_rowsGeneration) {
        printIndexNowDiagnostic(QStringLiteral("The listed URLs were read for another profile"));
        return;
    }
    QStringList urls;
    urls.reserve(m_parser.urls().size());
    for (const SitemapURL &row : m_parser.urls())
        urls.append(row.url);
    m_submitter.submit(profile->apiKey, urls, host);
}

void IndexNowViewModel::resetResults()
{
    // abandon(), not cancel(): rows the old profile's refresh read but has not shown yet must
    // not land in the new profile's list.
    m_parser.abandon();
    m_parser.setErrorMessage(std::nullopt);
    m_submitter.cancel();
    m_parser.setUrls({});
    m_parser.setDiscoveredIndexesCount(0);
    m_parser.setDiscoveredURLsCount(0);
    m_rowsProfileID.clear();
    Q_EMIT stateChanged();
}

void IndexNowViewModel::markSubmitted()
{
    const QStringList &submittedList = m_submitter.submittedURLs();
    const QSet<QString> submitted(submittedList.begin(), submittedList.end());
    QList<SitemapURL> rows = m_parser.urls();
    bool changed = false;
    for (SitemapURL &row : rows) {
        if (!submitted.contains(row.url))
            continue;
        row.status = QStringLiteral("Submitted");
        m_cache->updateLastSubmittedDate(row.url, QDateTime::currentDateTimeUtc());
        changed = true;
    }
    std::ignore = m_cache->save();
    if (changed)
        m_parser.setUrls(std::move(rows));
    Q_EMIT rowsChanged();
}

void IndexNowViewModel::markFailed()
{
    const QStringList &failedList = m_submitter.failedURLs();
    if (failedList.isEmpty())
        return;
    const QSet<QString> failed(failedList.begin(), failedList.end());
    QList<SitemapURL> rows = m_parser.urls();
    bool changed = false;
    for (SitemapURL &row : rows) {
        if (failed.contains(row.url)) {
            row.status = QStringLiteral("Failed");
            changed = true;
        }
    }
    if (changed)
        m_parser.setUrls(std::move(rows));
    Q_EMIT rowsChanged();
}

QString IndexNowViewModel::dateText(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString IndexNowViewModel::lastModifiedText(const SitemapURL &row) const
{
    return row.lastModified ? dateText(*row.lastModified) : QStringLiteral("N/A");
}

QString IndexNowViewModel::lastSubmittedText(const SitemapURL &row) const
{
    const auto date = m_cache->getLastSubmittedDate(row.url);
    return date ? dateText(*date) : QStringLiteral("N/A");
}
