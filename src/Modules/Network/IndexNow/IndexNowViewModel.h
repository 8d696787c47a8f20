#pragma once

#include "Modules/Network/IndexNow/IndexNowProfiles.h"
#include "Modules/Network/IndexNow/SitemapParser.h"
#include "Modules/Network/IndexNow/SitemapSubmitter.h"
#include "Modules/Network/IndexNow/URLCache.h"

#include <QObject>

#include <memory>

// One window's IndexNow tool without its widgets: the selected profile, the sitemap rows, the
// submission and the last-submitted dates, and which controls are usable.
class IndexNowViewModel final : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        QString windowID;
        UserDefaults *defaults = nullptr; // the standard defaults when null
        QString cachePath; // the storage folder's cache file when empty
        SitemapParser::Limits limits;
        QString endpoint; // the endpoint setting when empty
    };

    explicit IndexNowViewModel(Parts parts, QObject *parent = nullptr);

    [[nodiscard]] IndexNowProfiles &profiles() { return m_profiles; }
    [[nodiscard]] SitemapParser &sitemapParser() { return m_parser; }
    [[nodiscard]] SitemapSubmitter &sitemapSubmitter() { return m_submitter; }
    [[nodiscard]] URLCache &urlCache() { return *m_cache; }

    // When the tool is shown.
    void loadProfiles();
    // Selects another profile; the results of the previous one are dropped.
    void selectProfile(const QString &id);
    // After the profile sheet or removal changed the selection.
    void selectionMayHaveChanged();

    // The profile sheet and the removal confirmation; the view opens and closes them as
    // profiles().showProfileSheet() and showDeleteProfileConfirmation() say.
    void presentAddProfileSheet();
    void presentEditProfileSheet();
    void saveProfileFromSheet();
    void cancelProfileSheet();
    void confirmProfileDeletion();
    void removeSelectedProfile();
    void dismissDeleteProfileConfirmation();

    [[nodiscard]] bool isRefreshing() const { return m_parser.isFetching(); }
    [[nodiscard]] bool isSubmitting() const { return m_submitter.isSubmitting(); }
    [[nodiscard]] bool isProcessing() const { return isRefreshing() || isSubmitting(); }
    [[nodiscard]] std::optional<QString> statusMessage() const;
    // "icons8-stop" while the button stops its work, else its own image.
    [[nodiscard]] QString refreshIconName() const;
    [[nodiscard]] QString submitIconName() const;

    // The text of the "Unable to Refresh Sitemap" alert, present while the parser holds an error.
    [[nodiscard]] std::optional<QString> sitemapErrorAlertMessage() const;
    // The alert was closed, by its button or otherwise.
    void dismissSitemapError();

    [[nodiscard]] bool isProfileToolbarDisabled() const;
    [[nodiscard]] bool isEditProfileDisabled() const;
    [[nodiscard]] bool isRemoveProfileDisabled() const { return isEditProfileDisabled(); }
    [[nodiscard]] bool isRefreshDisabled() const;
    [[nodiscard]] bool isSubmitDisabled() const;

    // The refresh button: stops a running refresh, else starts one.
    void refreshButtonClicked();
    // The submit button: stops a running submission, else starts one.
    void submitButtonClicked();
    void refreshSitemap();
    void submitURLs();
    void resetResults();

    [[nodiscard]] QString lastModifiedText(const SitemapURL &row) const;
    [[nodiscard]] QString lastSubmittedText(const SitemapURL &row) const;
    // "2025-03-01 14:05:09 +0000".
    [[nodiscard]] static QString dateText(const QDateTime &date);

Q_SIGNALS:
    // Anything a control, the status bar, the sheet or an alert shows may have changed.
    void stateChanged();
    // Statuses of rows or last-submitted dates changed.
    void rowsChanged();

private:
    void markSubmitted();
    void markFailed();

    QString m_windowID;
    IndexNowProfiles m_profiles;
    SitemapParser m_parser;
    SitemapSubmitter m_submitter;
    std::unique_ptr<URLCache> m_cache;
    QString m_lastSelection;
    bool m_loaded = false;
    // The profile and refresh the listed rows were read for, so they are never submitted
    // under another profile's host and key.
    QString m_rowsProfileID;
    quint64 m_rowsGeneration = 0;
};
