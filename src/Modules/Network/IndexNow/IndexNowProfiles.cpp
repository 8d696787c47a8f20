#include "Modules/Network/IndexNow/IndexNowProfiles.h"

#include "Modules/Network/IndexNow/IndexNowDiagnostics.h"
#include "Platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString trimmedText(const QString &text)
{
    return text.trimmed();
}

QUuid uuidOf(const QString &text)
{
    // Only the bare 36-character form names a profile.
    if (text.size() != 36)
        return {};
    return QUuid::fromString(text);
}

QString idString(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QString IndexNowProfileDraft::trimmedName() const
{
    return trimmedText(name);
}

QString IndexNowProfileDraft::trimmedSitemapURL() const
{
    return trimmedText(sitemapURL);
}

bool IndexNowProfileDraft::canSave() const
{
    return !trimmedName().isEmpty() && !trimmedSitemapURL().isEmpty();
}

std::optional<QList<IndexNowWebsiteProfile>> decodeIndexNowProfiles(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<IndexNowWebsiteProfile> profiles;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue sitemap = object.value(QStringLiteral("sitemapURL"));
        const QJsonValue key = object.value(QStringLiteral("apiKey"));
        if (!value.isObject() || !id.isString() || !name.isString() || !sitemap.isString()
            || !key.isString())
            return std::nullopt;
        const QUuid uuid = uuidOf(id.toString());
        if (uuid.isNull())
            return std::nullopt;
        profiles.append({uuid, name.toString(), sitemap.toString(), key.toString()});
    }
    return profiles;
}

QByteArray encodeIndexNowProfiles(const QList<IndexNowWebsiteProfile> &profiles)
{
    QJsonArray array;
    for (const IndexNowWebsiteProfile &profile : profiles) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), idString(profile.id));
        object.insert(QStringLiteral("name"), profile.name);
        object.insert(QStringLiteral("sitemapURL"), profile.sitemapURL);
        object.insert(QStringLiteral("apiKey"), profile.apiKey);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

IndexNowProfiles::IndexNowProfiles(QString windowID, UserDefaults &defaults)
    : m_windowID(std::move(windowID)), m_defaults(defaults)
{ }

QString IndexNowProfiles::selectionKey() const
{
    return QStringLiteral("indexnow.%1.selectedProfileID").arg(m_windowID);
}

QString IndexNowProfiles::selectedProfileID() const
{
    return m_defaults.string(selectionKey()).value_or(QString());
}

void IndexNowProfiles::setSelectedProfileID(const QString &id)
{
    m_defaults.setString(selectionKey(), id);
}

qsizetype IndexNowProfiles::indexOfSelection() const
{
    const QUuid id = uuidOf(selectedProfileID());
    if (id.isNull())
        return -1;
    for (qsizetype i = 0; i < m_profiles.size(); ++i) {
        if (m_profiles[i].id == id)
            return i;
    }
    return -1;
}

std::optional<IndexNowWebsiteProfile> IndexNowProfiles::selectedProfile() const
{
    const qsizetype index = indexOfSelection();
    if (index >= 0)
        return m_profiles[index];
    if (m_profiles.isEmpty())
        return std::nullopt;
    return m_profiles.first();
}

QString IndexNowProfiles::legacyString(const QString &windowKey, const QString &globalKey) const
{
    const QString own = m_defaults.string(windowKey).value_or(QString());
    if (!own.isEmpty())
        return own;
    return m_defaults.string(globalKey).value_or(QString());
}

void IndexNowProfiles::loadProfiles()
{
    const QByteArray stored
        = m_defaults.data(QString::fromLatin1(kProfilesKey)).value_or(QByteArray());
    if (stored.isEmpty()) {
        const QString sitemap = legacyString(QStringLiteral("indexnow.%1.url").arg(m_windowID),
                                             QStringLiteral("indexnow.url"));
        const QString key = legacyString(QStringLiteral("indexnow.%1.apiKey").arg(m_windowID),
                                         QStringLiteral("indexnow.apiKey"));
        m_profiles = {{QUuid::createUuid(), QStringLiteral("Website Profile"), sitemap, key}};
        saveProfiles();
    } else if (auto decoded = decodeIndexNowProfiles(stored)) {
        m_profiles = std::move(*decoded);
    } else {
        // A damaged list is left stored as it is until the user changes the profiles, so
        // nothing is lost by merely opening the tool.
        printIndexNowDiagnostic(QStringLiteral("Error loading website profiles: the stored list "
                                               "is not readable"));
        m_profiles.clear();
    }
    ensureSelectedProfile();
}

void IndexNowProfiles::saveProfiles()
{
    m_defaults.set(QString::fromLatin1(kProfilesKey), encodeIndexNowProfiles(m_profiles));
}

void IndexNowProfiles::ensureSelectedProfile()
{
    if (m_profiles.isEmpty()) {
        setSelectedProfileID(QString());
        return;
    }
    if (indexOfSelection() >= 0)
        return;
    setSelectedProfileID(idString(m_profiles.first().id));
}

QString IndexNowProfiles::profileSheetTitle() const
{
    return m_sheetMode == IndexNowProfileSheetMode::Add ? QStringLiteral("New Website Profile")
                                                        : QStringLiteral("Edit Website Profile");
}

void IndexNowProfiles::presentAddProfileSheet()
{
    m_sheetMode = IndexNowProfileSheetMode::Add;
    m_draft = IndexNowProfileDraft();
    m_showProfileSheet = true;
}

void IndexNowProfiles::presentEditProfileSheet()
{
    const auto selected = selectedProfile();
    if (!selected)
        return;
    m_sheetMode = IndexNowProfileSheetMode::Edit;
    m_draft = IndexNowProfileDraft(*selected);
    m_showProfileSheet = true;
}

void IndexNowProfiles::saveProfileFromSheet()
{
    if (!m_draft.canSave())
        return;
    if (m_sheetMode == IndexNowProfileSheetMode::Edit) {
        const qsizetype index = indexOfSelection();
        if (index < 0)
            return;
        IndexNowWebsiteProfile &profile = m_profiles[index];
        profile.name = m_draft.trimmedName();
        profile.sitemapURL = m_draft.trimmedSitemapURL();
        profile.apiKey = m_draft.apiKey;
    } else {
        IndexNowWebsiteProfile profile {QUuid::createUuid(), m_draft.trimmedName(),
                                        m_draft.trimmedSitemapURL(), m_draft.apiKey};
        m_profiles.append(profile);
        setSelectedProfileID(idString(profile.id));
    }
    saveProfiles();
    m_showProfileSheet = false;
}

QString IndexNowProfiles::deleteProfileMessage() const
{
    const auto selected = selectedProfile();
    if (!selected)
        return {};
    return QStringLiteral("This will remove \"%1\".").arg(selected->name);
}

void IndexNowProfiles::confirmProfileDeletion()
{
    if (hasSelectedProfile())
        m_showDeleteConfirmation = true;
}

void IndexNowProfiles::removeSelectedProfile()
{
    m_showDeleteConfirmation = false;
    const qsizetype index = indexOfSelection();
    if (index < 0)
        return;
    m_profiles.removeAt(index);
    setSelectedProfileID(m_profiles.isEmpty() ? QString() : idString(m_profiles.first().id));
    saveProfiles();
}
