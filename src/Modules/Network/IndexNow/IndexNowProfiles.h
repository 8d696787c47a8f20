#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class UserDefaults;

// A website the IndexNow tool works on. The key is kept as typed: the protocol publishes the
// same key on the site itself, so it is site configuration, not a secret.
struct IndexNowWebsiteProfile
{
    QUuid id;
    QString name;
    QString sitemapURL;
    QString apiKey;

    friend bool operator==(const IndexNowWebsiteProfile &, const IndexNowWebsiteProfile &)
        = default;
};

// The profile sheet's editable copy.
struct IndexNowProfileDraft
{
    QString name;
    QString sitemapURL;
    QString apiKey;

    IndexNowProfileDraft() = default;
    explicit IndexNowProfileDraft(const IndexNowWebsiteProfile &profile)
        : name(profile.name), sitemapURL(profile.sitemapURL), apiKey(profile.apiKey)
    { }

    [[nodiscard]] QString trimmedName() const;
    [[nodiscard]] QString trimmedSitemapURL() const;
    [[nodiscard]] bool canSave() const;

    friend bool operator==(const IndexNowProfileDraft &, const IndexNowProfileDraft &) = default;
};

enum class IndexNowProfileSheetMode { Add, Edit };

// The stored form: a JSON array of {"id","name","sitemapURL","apiKey"}; nothing when any entry
// lacks one of the four or the value is not such an array.
[[nodiscard]] std::optional<QList<IndexNowWebsiteProfile>>
decodeIndexNowProfiles(const QByteArray &json);
[[nodiscard]] QByteArray encodeIndexNowProfiles(const QList<IndexNowWebsiteProfile> &profiles);

// One window's working copy of the shared profile list ("indexnow.profiles") and its selection
// ("indexnow.<windowID>.selectedProfileID"), with the add, edit and remove operations of the
// tool's profile sheet and confirmation.
class IndexNowProfiles
{
public:
    static constexpr const char *kProfilesKey = "indexnow.profiles";

    IndexNowProfiles(QString windowID, UserDefaults &defaults);

    [[nodiscard]] const QList<IndexNowWebsiteProfile> &profiles() const { return m_profiles; }
    [[nodiscard]] QString selectedProfileID() const;
    void setSelectedProfileID(const QString &id);
    // The profile the selection names, else the first one; nothing only for an empty list.
    [[nodiscard]] std::optional<IndexNowWebsiteProfile> selectedProfile() const;
    [[nodiscard]] bool hasSelectedProfile() const { return selectedProfile().has_value(); }

    void loadProfiles();
    void saveProfiles();
    void ensureSelectedProfile();

    // The sheet.
    [[nodiscard]] bool showProfileSheet() const { return m_showProfileSheet; }
    [[nodiscard]] IndexNowProfileSheetMode profileSheetMode() const { return m_sheetMode; }
    [[nodiscard]] QString profileSheetTitle() const;
    [[nodiscard]] IndexNowProfileDraft &profileDraft() { return m_draft; }
    void presentAddProfileSheet();
    void presentEditProfileSheet();
    void saveProfileFromSheet();
    void cancelProfileSheet() { m_showProfileSheet = false; }

    // The removal confirmation.
    [[nodiscard]] bool showDeleteProfileConfirmation() const { return m_showDeleteConfirmation; }
    // "This will remove "<name>"." for the selected profile; empty without one.
    [[nodiscard]] QString deleteProfileMessage() const;
    void confirmProfileDeletion();
    void dismissDeleteProfileConfirmation() { m_showDeleteConfirmation = false; }
    void removeSelectedProfile();

private:
    [[nodiscard]] QString selectionKey() const;
    [[nodiscard]] QString legacyString(const QString &windowKey, const QString &globalKey) const;
    [[nodiscard]] qsizetype indexOfSelection() const;

    QString m_windowID;
    UserDefaults &m_defaults;
    QList<IndexNowWebsiteProfile> m_profiles;
    bool m_showProfileSheet = false;
    IndexNowProfileSheetMode m_sheetMode = IndexNowProfileSheetMode::Add;
    IndexNowProfileDraft m_draft;
    bool m_showDeleteConfirmation = false;
};
