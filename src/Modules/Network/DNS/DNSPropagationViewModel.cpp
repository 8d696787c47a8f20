#include "Modules/Network/DNS/DNSPropagationViewModel.h"

#include "Extensions/FileManagerStorage.h"
#include "Extensions/NotificationNames.h"
#include "Modules/Network/DNS/DNSWireResolver.h"
#include "Platform/AtomicFile.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QFile>

QColor dnsPropagationSuccessColor()
{
    static const QColor green = QColor::fromRgbF(0.12f, 0.58f, 0.24f);
    return green;
}

QString DNSPropagationMapItem::markerSymbol() const
{
    switch (result.status.kind) {
    case DNSPropagationStatus::success:
        return result.status.records.isEmpty() ? QStringLiteral("minus") : QStringLiteral("checkmark");
    case DNSPropagationStatus::failure:
        return QStringLiteral("xmark");
    case DNSPropagationStatus::pending:
        return QStringLiteral("ellipsis");
    case DNSPropagationStatus::cancelled:
        return QStringLiteral("stop.fill");
    }
    return QStringLiteral("ellipsis");
}

QColor DNSPropagationMapItem::markerColor() const
{
    switch (result.status.kind) {
    case DNSPropagationStatus::success:
        return result.status.records.isEmpty() ? QColor(255, 149, 0) : dnsPropagationSuccessColor();
    case DNSPropagationStatus::failure:
        return QColor(255, 59, 48);
    case DNSPropagationStatus::pending:
    case DNSPropagationStatus::cancelled:
        return QColor(142, 142, 147);
    }
    return QColor(142, 142, 147);
}

QString DNSPropagationMapItem::toolTip() const
{
    return result.endpoint.name + QStringLiteral(", ") + result.endpoint.displayLocation();
}

DNSPropagationViewModel::DNSPropagationViewModel(QString windowID, QString hostname,
                                                 std::shared_ptr<DNSPropagationResolving> resolver,
                                                 DNSResolverCatalogStore *store,
                                                 UserDefaults *defaults, QObject *parent)
    : QObject(parent), m_windowID(std::move(windowID)), m_hostname(std::move(hostname)),
      m_defaults(defaults ? defaults : &UserDefaults::standard())
{
    if (!resolver)
        resolver = std::make_shared<DNSWireResolver>(5.0);
    m_model = new DNSPropagationModel(std::move(resolver), std::nullopt,
                                      store ? store : &DNSResolverCatalogStore::shared(), this);
    if (const auto stored = m_defaults->string(scopeKey()))
        if (const auto scope = DNSQueryScope::fromRawValue(*stored))
            m_selectedScope = *scope;
    m_cancelDelay.setSingleShot(true);
    m_cancelDelay.setInterval(cancelDelayMs);
    connect(&m_cancelDelay, &QTimer::timeout, this, [this] {
        if (m_model->isLoading() && !m_showsCancelAction) {
            m_showsCancelAction = true;
            Q_EMIT controlsChanged();
        }
    });
    connect(m_model, &DNSPropagationModel::isLoadingChanged, this,
            &DNSPropagationViewModel::loadingChanged);
}

DNSPropagationViewModel::~DNSPropagationViewModel()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

QString DNSPropagationViewModel::scopeKey() const
{
    return QStringLiteral("dnsInspector.") + m_windowID + QStringLiteral(".propagationRecordType");
}

void DNSPropagationViewModel::setHostname(const QString &hostname)
{
    if (hostname == m_hostname)
        return;
    m_hostname = hostname;
    Q_EMIT hostnameChanged(hostname);
    Q_EMIT controlsChanged();
}

void DNSPropagationViewModel::setSelectedScope(DNSQueryScope scope)
{
    m_defaults->setString(scopeKey(), scope.rawValue());
    m_selectedScope = scope;
    Q_EMIT selectedScopeChanged();
}

QList<DNSQueryScope> DNSPropagationViewModel::menuScopes()
{
    QList<DNSQueryScope> scopes;
    for (const DNSQueryScope scope : DNSQueryScope::allCases())
        if (scope != DNSQueryScope::all)
            scopes.append(scope);
    return scopes;
}

void DNSPropagationViewModel::selectResolver(const QString &id)
{
    const std::optional<QString> value = id;
    if (value == m_selectedResolverID)
        return;
    m_selectedResolverID = value;
    Q_EMIT selectionChanged(m_selectedResolverID);
}

QString DNSPropagationViewModel::actionTitle() const
{
    return m_model->isLoading() && m_showsCancelAction ? QStringLiteral("Cancel")
                                                       : QStringLiteral("Check");
}

bool DNSPropagationViewModel::isActionEnabled() const
{
    if (m_model->isLoading())
        return m_showsCancelAction;
    return !m_hostname.trimmed().isEmpty();
}

void DNSPropagationViewModel::loadingChanged()
{
    m_cancelDelay.stop();
    m_showsCancelAction = false;
    if (m_model->isLoading())
        m_cancelDelay.start();
    Q_EMIT controlsChanged();
}

void DNSPropagationViewModel::handleCheckAction()
{
    if (!m_model->isLoading())
        performCheck();
    else if (m_showsCancelAction)
        m_model->stop();
}

void DNSPropagationViewModel::performCheck()
{
    if (m_model->isLoading())
        return;
    if (m_selectedResolverID) {
        m_selectedResolverID.reset();
        Q_EMIT selectionChanged(m_selectedResolverID);
    }
    m_model->check(m_hostname, m_selectedScope);
}

void DNSPropagationViewModel::handleRequest(const DNSInspectorRequest &request)
{
    if (request.mode != DNSInspectorMode::propagation)
        return;
    m_model->cancel();
    if (m_selectedResolverID) {
        m_selectedResolverID.reset();
        Q_EMIT selectionChanged(m_selectedResolverID);
    }
    setHostname(request.hostname);
    const DNSQueryScope scope = request.scope == DNSQueryScope::all ? DNSQueryScope(DNSQueryScope::a)
                                                                    : request.scope;
    setSelectedScope(scope);
    m_model->check(request.hostname, scope);
}

QList<DNSPropagationMapItem> DNSPropagationViewModel::mapItems() const
{
    QList<DNSPropagationMapItem> items;
    for (const DNSPropagationResult &row : m_model->results())
        if (row.endpoint.latitude && row.endpoint.longitude)
            items.append(DNSPropagationMapItem { row, *row.endpoint.latitude, *row.endpoint.longitude });
    return items;
}

QString DNSPropagationViewModel::propagationSnapshotURL() const
{
    return FileManager::storageURL(QStringLiteral("dnsInspectorPropagationResults.") + m_windowID
                                   + QStringLiteral(".json"));
}

void DNSPropagationViewModel::restorePropagationSnapshot()
{
    QFile file(propagationSnapshotURL());
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (auto snapshot = DNSPropagationSnapshot::decode(file.readAll()))
        m_model->restore(*snapshot);
}

void DNSPropagationViewModel::savePropagationSnapshot(const DNSPropagationSnapshot &snapshot)
{
    if (auto failure = AtomicFile::write(propagationSnapshotURL(), snapshot.encode(),
                                         AtomicFile::ownerOnly()))
        qWarning().noquote() << QStringLiteral("Failed to save DNS propagation result: ")
                + failure->reason;
}

void DNSPropagationViewModel::appear()
{
    if (m_onScreen)
        return;
    m_onScreen = true;
    restorePropagationSnapshot();
    m_saving = connect(m_model, &DNSPropagationModel::snapshotChanged, this,
                       [this](const std::optional<DNSPropagationSnapshot> &snapshot) {
                           if (snapshot)
                               savePropagationSnapshot(*snapshot);
                       });
    NotificationCenter::defaultCenter().addObserver(
        Notifications::performDNSInspectorRequest, this,
        [this](const NotificationCenter::Notification &n) {
            if (n.object.canConvert<DNSInspectorRequest>()
                && n.object.metaType() == QMetaType::fromType<DNSInspectorRequest>())
                handleRequest(n.object.value<DNSInspectorRequest>());
        });
}

void DNSPropagationViewModel::disappear()
{
    if (!m_onScreen)
        return;
    m_onScreen = false;
    NotificationCenter::defaultCenter().removeObserver(this);
    disconnect(m_saving);
    m_model->cancel();
}
