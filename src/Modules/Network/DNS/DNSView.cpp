#include "Modules/Network/DNS/DNSView.h"

#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/TabPicker.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/SystemColors.h"
#include "Modules/Network/DNS/DNSLookupView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString windowKey(const QString &windowID, const char *field)
{
    return QStringLiteral("dnsInspector.") + windowID + u'.' + QLatin1String(field);
}

DNSPropagationViewFactory &propagationFactory()
{
    static DNSPropagationViewFactory factory;
    return factory;
}

} // namespace

DNSHostnameBinding::DNSHostnameBinding(const QString &windowID, QObject *parent)
    : QObject(parent), m_key(windowKey(windowID, "hostname"))
{
}

QString DNSHostnameBinding::value() const
{
    return UserDefaults::standard().string(m_key).value_or(QString());
}

void DNSHostnameBinding::setValue(const QString &value)
{
    if (value == this->value() && UserDefaults::standard().contains(m_key))
        return;
    UserDefaults::standard().setString(m_key, value);
    Q_EMIT changed(value);
}

bool DNSInspectorView::registerPropagationView(DNSPropagationViewFactory factory)
{
    propagationFactory() = std::move(factory);
    return true;
}

DNSInspectorView::DNSInspectorView(const QString &windowID, QWidget *parent)
    : QWidget(parent), m_windowID(windowID), m_modeKey(windowKey(windowID, "mode")),
      m_hostname(new DNSHostnameBinding(windowID, this))
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The picker sits in the middle of the toolbar, the half's items at its end.
    auto *toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(16, 16));
    auto *bar = new QWidget(toolbar);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 4, 0);
    barLayout->addStretch(1);
    QStringList raws;
    for (DNSInspectorMode mode : kDNSInspectorModes)
        raws.append(rawValue(mode));
    m_picker = new TabPicker(raws, int(mode()), bar);
    m_picker->setAccessibleName(QStringLiteral("Mode"));
    m_picker->setToolTip(QStringLiteral("Mode"));
    barLayout->addWidget(m_picker);
    auto *end = new QWidget(bar);
    m_toolbarItems = new QHBoxLayout(end);
    m_toolbarItems->setContentsMargins(0, 0, 0, 0);
    m_toolbarItems->addStretch(1);
    barLayout->addWidget(end, 1);
    toolbar->addWidget(bar);
    root->addWidget(toolbar);

    auto *content = new QWidget(this);
    m_stack = new QStackedLayout(content);
    root->addWidget(content, 1);

    connect(m_picker, &TabPicker::selected, this, [this](int index) {
        if (index >= 0 && index < int(kDNSInspectorModes.size()))
            setMode(kDNSInspectorModes[size_t(index)]);
    });
    NotificationCenter::defaultCenter().addObserver(
        Notifications::dnsInspectorRequest, this, [this](const NotificationCenter::Notification &n) {
            if (n.object.metaType() == QMetaType::fromType<DNSInspectorRequest>())
                route(n.object.value<DNSInspectorRequest>());
        });
    showHalf();
}

DNSInspectorView::~DNSInspectorView()
{
    // The half first: it cancels and saves while the toolbar items it touches still exist.
    delete m_half;
    m_half = nullptr;
}

DNSInspectorMode DNSInspectorView::mode() const
{
    const QString raw = UserDefaults::standard().string(m_modeKey).value_or(QStringLiteral("lookup"));
    return dnsInspectorModeFromRawValue(raw).value_or(DNSInspectorMode::lookup);
}

void DNSInspectorView::setMode(DNSInspectorMode mode)
{
    UserDefaults::standard().setString(m_modeKey, rawValue(mode));
    showHalf();
}

void DNSInspectorView::showHalf()
{
    const DNSInspectorMode current = mode();
    m_picker->setSelectedIndex(int(current));
    if (m_shownMode == current)
        return;
    m_shownMode = current;

    // The old half goes first, so it cancels its work and saves before the new one restores.
    if (m_half) {
        m_stack->removeWidget(m_half);
        delete m_half;
        m_half = nullptr;
    }
    qDeleteAll(m_ownedItems);
    m_ownedItems.clear();

    if (current == DNSInspectorMode::lookup) {
        m_half = new DNSLookupView(m_windowID, m_hostname, nullptr, this);
    } else if (propagationFactory()) {
        m_half = propagationFactory()(m_windowID, m_hostname, this);
    } else {
        m_half = new CenteredMessageView(QStringLiteral("Propagation checks are not available."),
                                         QStringLiteral("map"), std::nullopt,
                                         SystemColors::controlBackground(palette()), nullptr, this);
    }
    if (auto *items = dynamic_cast<DNSInspectorToolbarItems *>(m_half)) {
        for (QWidget *item : items->toolbarItems()) {
            m_toolbarItems->addWidget(item);
            m_ownedItems.append(item);
        }
    }
    m_stack->addWidget(m_half);
    m_stack->setCurrentWidget(m_half);
}

void DNSInspectorView::route(const DNSInspectorRequest &request)
{
    m_hostname->setValue(request.hostname);
    setMode(request.mode);
    // Two hops, so a half just brought on screen has subscribed by the time the request is
    // posted; the idle queue keeps requests in order.
    QTimer::singleShot(0, this, [request] {
        NotificationCenter::defaultCenter().postWhenIdle(Notifications::performDNSInspectorRequest,
                                                         QVariant::fromValue(request));
    });
}

BRINDLEX_REGISTER_TOOL_VIEW(Module::dnsInspector,
                            [](const ToolViewArguments &arguments, QWidget *parent) -> QWidget * {
                                return new DNSInspectorView(arguments.windowID, parent);
                            })
