#pragma once

#include "Modules/Network/Whois/WhoisBulkCheckModel.h"
#include "Modules/Network/Whois/WhoisLookupModel.h"

#include <QObject>
#include <QString>
#include <QVariant>

class ModelContainer;

// The Whois tool's panels; the raw value is the title and the stored choice.
enum class WhoisPanel { lookup, bulkCheck };

namespace WhoisPanels {
[[nodiscard]] QString rawValue(WhoisPanel panel);
// lookup for any text that names no panel.
[[nodiscard]] WhoisPanel fromRawValue(const QString &raw);
} // namespace WhoisPanels

// The state of one window's Whois tool behind its view: the two panels' models, the panel
// choice and the bulk input kept per window ("whois.<windowID>.panel", "whois.<windowID>.bulkInput"),
// the bulk snapshot file, and the hooks the view calls when it comes on screen and leaves it.
// Owned by the view; main thread.
class WhoisViewModel final : public QObject
{
    Q_OBJECT

public:
    WhoisViewModel(const QString &windowID, WhoisLookupModel::StoreProvider store,
                   RDAPService::AddressPolicy policy = RDAPService::AddressPolicy::httpsOnly,
                   QObject *parent = nullptr);
    WhoisViewModel(const QString &windowID, ModelContainer *store,
                   RDAPService::AddressPolicy policy = RDAPService::AddressPolicy::httpsOnly,
                   QObject *parent = nullptr);

    [[nodiscard]] WhoisLookupModel *lookup() const { return m_lookup; }
    [[nodiscard]] WhoisBulkCheckModel *bulk() const { return m_bulk; }

    [[nodiscard]] WhoisPanel selectedPanel() const;
    void setSelectedPanel(WhoisPanel panel);
    [[nodiscard]] QString bulkInput() const;
    void setBulkInput(const QString &text);
    // The Check/Stop button: enabled while running, else with non-blank input.
    [[nodiscard]] bool canPressBulkAction() const;

    // "whoisBulkResults.<windowID>.json" in the storage folder.
    [[nodiscard]] QString bulkSnapshotPath() const;

    // The view came on screen: the last stored lookup, then the window's bulk rows.
    void appear();
    // The view leaves the screen: the bulk run stops and is saved; running lookups end.
    void disappear();
    // Check or Stop, then the snapshot is written.
    void handleBulkCheckAction();
    // A finished row's domain: the run stops (and is saved), and the domain is looked up.
    void openLookup(const QString &domain);
    // A "whoisLookup" notification's object: text is looked up at once; anything else is ignored.
    void handleLookupRequest(const QVariant &object);
    void saveBulkSnapshot() const;

Q_SIGNALS:
    void selectedPanelChanged(WhoisPanel panel);
    void bulkInputChanged();

private:
    [[nodiscard]] QString key(const char *field) const;

    QString m_windowID;
    WhoisLookupModel *m_lookup;
    WhoisBulkCheckModel *m_bulk;
};
