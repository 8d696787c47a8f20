#pragma once

#include "Modules/Network/DNS/DNSRequest.h"
#include "Modules/Network/DNS/DNSPropagationModel.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class UserDefaults;

// The green of a successful propagation answer, shared by the rows and the map markers.
[[nodiscard]] QColor dnsPropagationSuccessColor();

// One resolver on the map: its row and its position.
struct DNSPropagationMapItem
{
    DNSPropagationResult result;
    double latitude = 0;
    double longitude = 0;

    [[nodiscard]] QString id() const { return result.id(); }
    // "checkmark", "minus", "xmark", "ellipsis" or "stop.fill", by the row's status.
    [[nodiscard]] QString markerSymbol() const;
    [[nodiscard]] QColor markerColor() const;
    // The resolver's name, ", " and its displayed place.
    [[nodiscard]] QString toolTip() const;
};

// The propagation half of one window's DNS inspector, without its widgets: the record type kept
// per window, the Check / Cancel button's state (Cancel only after 0.3 s of a check), the shared
// selection of the list and the map, the window's saved rows, and requests from links. The view
// shows it and forwards the user's actions. Main thread.
class DNSPropagationViewModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int cancelDelayMs = 300;

    // RESOLVER and STORE default to the wire resolver (5 s per exchange) and the shared
    // catalogue; DEFAULTS to the standard user defaults.
    DNSPropagationViewModel(QString windowID, QString hostname,
                            std::shared_ptr<DNSPropagationResolving> resolver = {},
                            DNSResolverCatalogStore *store = nullptr,
                            UserDefaults *defaults = nullptr, QObject *parent = nullptr);
    ~DNSPropagationViewModel() override;

    [[nodiscard]] DNSPropagationModel *model() const { return m_model; }
    [[nodiscard]] QString windowID() const { return m_windowID; }

    [[nodiscard]] QString hostname() const { return m_hostname; }
    void setHostname(const QString &hostname);
    [[nodiscard]] DNSQueryScope selectedScope() const { return m_selectedScope; }
    void setSelectedScope(DNSQueryScope scope);
    // The record-type menu's choices: every scope but "All".
    [[nodiscard]] static QList<DNSQueryScope> menuScopes();

    [[nodiscard]] std::optional<QString> selectedResolverID() const { return m_selectedResolverID; }
    void selectResolver(const QString &id);

    [[nodiscard]] bool showsCancelAction() const { return m_showsCancelAction; }
    // "Cancel" while a check has run for 0.3 s, else "Check".
    [[nodiscard]] QString actionTitle() const;
    [[nodiscard]] bool isActionEnabled() const;
    [[nodiscard]] bool isMenuEnabled() const { return !m_model->isLoading(); }
    [[nodiscard]] bool showsActivity() const { return m_model->isLoading() && m_showsCancelAction; }

    // The button: a check when idle, a stop once Cancel shows, nothing in between.
    void handleCheckAction();
    // The button and Return: a check of the name as typed, unless one is running.
    void performCheck();
    void handleRequest(const DNSInspectorRequest &request);

    // Rows whose resolver has a position.
    [[nodiscard]] QList<DNSPropagationMapItem> mapItems() const;

    // "dnsInspectorPropagationResults.<windowID>.json" in the storage folder.
    [[nodiscard]] QString propagationSnapshotURL() const;
    void restorePropagationSnapshot();
    void savePropagationSnapshot(const DNSPropagationSnapshot &snapshot);

    // The view came on screen (restores the saved rows, listens for requests and saves settled
    // checks) or left it (the running check ends silently).
    void appear();
    void disappear();
    [[nodiscard]] bool isOnScreen() const { return m_onScreen; }

Q_SIGNALS:
    void hostnameChanged(const QString &hostname);
    void selectedScopeChanged();
    void selectionChanged(const std::optional<QString> &id);
    // The button, the menu or the activity slot changed.
    void controlsChanged();

private:
    void loadingChanged();
    [[nodiscard]] QString scopeKey() const;

    const QString m_windowID;
    QString m_hostname;
    DNSQueryScope m_selectedScope = DNSQueryScope::a;
    UserDefaults *m_defaults;
    DNSPropagationModel *m_model;
    std::optional<QString> m_selectedResolverID;
    bool m_showsCancelAction = false;
    bool m_onScreen = false;
    QTimer m_cancelDelay;
    QMetaObject::Connection m_saving;
};
