#include "Modules/Network/Whois/WhoisViewModel.h"

#include "Extensions/FileManagerStorage.h"
#include "Platform/UserDefaults.h"

namespace WhoisPanels {

QString rawValue(WhoisPanel panel)
{
    return panel == WhoisPanel::bulkCheck ? QStringLiteral("Bulk Check") : QStringLiteral("Lookup");
}

WhoisPanel fromRawValue(const QString &raw)
{
    return raw == QLatin1String("Bulk Check") ? WhoisPanel::bulkCheck : WhoisPanel::lookup;
}

} // namespace WhoisPanels

WhoisViewModel::WhoisViewModel(const QString &windowID, ModelContainer *store,
                               RDAPService::AddressPolicy policy, QObject *parent)
    : WhoisViewModel(windowID, WhoisLookupModel::StoreProvider([store] { return store; }), policy,
                     parent)
{
}

WhoisViewModel::WhoisViewModel(const QString &windowID, WhoisLookupModel::StoreProvider store,
                               RDAPService::AddressPolicy policy, QObject *parent)
    : QObject(parent),
      m_windowID(windowID),
      m_lookup(new WhoisLookupModel(std::move(store), policy, this)),
      m_bulk(new WhoisBulkCheckModel(policy, this))
{
    // A run that ended or was stopped is saved.
    connect(m_bulk, &WhoisBulkCheckModel::isCheckingChanged, this, [this](bool checking) {
        if (!checking)
            saveBulkSnapshot();
    });
}

QString WhoisViewModel::key(const char *field) const
{
    return QStringLiteral("whois.") + m_windowID + QLatin1Char('.') + QLatin1String(field);
}

WhoisPanel WhoisViewModel::selectedPanel() const
{
    return WhoisPanels::fromRawValue(
        UserDefaults::standard().string(key("panel")).value_or(QStringLiteral("Lookup")));
}

void WhoisViewModel::setSelectedPanel(WhoisPanel panel)
{
    const bool changed = selectedPanel() != panel;
    UserDefaults::standard().setString(key("panel"), WhoisPanels::rawValue(panel));
    if (changed)
        Q_EMIT selectedPanelChanged(panel);
}

QString WhoisViewModel::bulkInput() const
{
    return UserDefaults::standard().string(key("bulkInput")).value_or(QString());
}

void WhoisViewModel::setBulkInput(const QString &text)
{
    if (text == bulkInput())
        return;
    UserDefaults::standard().setString(key("bulkInput"), text);
    Q_EMIT bulkInputChanged();
}

bool WhoisViewModel::canPressBulkAction() const
{
    return m_bulk->isChecking() || !bulkInput().trimmed().isEmpty();
}

QString WhoisViewModel::bulkSnapshotPath() const
{
    return FileManager::storageURL(QStringLiteral("whoisBulkResults.") + m_windowID
                                   + QStringLiteral(".json"));
}

void WhoisViewModel::appear()
{
    m_lookup->restoreLastLookup();
    m_bulk->restoreSnapshot(bulkSnapshotPath());
}

void WhoisViewModel::disappear()
{
    m_bulk->stop();
    saveBulkSnapshot();
    m_lookup->stop();
}

void WhoisViewModel::handleBulkCheckAction()
{
    if (m_bulk->isChecking())
        m_bulk->stop();
    else
        m_bulk->start(bulkInput());
    saveBulkSnapshot();
}

void WhoisViewModel::openLookup(const QString &domain)
{
    if (m_bulk->isChecking()) {
        m_bulk->stop();
        saveBulkSnapshot();
    }
    m_lookup->setSearch(domain);
    setSelectedPanel(WhoisPanel::lookup);
    m_lookup->performLookup();
}

void WhoisViewModel::handleLookupRequest(const QVariant &object)
{
    if (object.typeId() != QMetaType::QString)
        return;
    m_lookup->setSearch(object.toString());
    setSelectedPanel(WhoisPanel::lookup);
    m_lookup->fetchWhois();
}

void WhoisViewModel::saveBulkSnapshot() const
{
    m_bulk->saveSnapshot(bulkSnapshotPath());
}
