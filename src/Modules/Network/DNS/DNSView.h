#pragma once

#include "Modules/Network/DNS/DNSRequest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedLayout;
class QHBoxLayout;
class TabPicker;

// The name being examined in one window, kept in "dnsInspector.<windowID>.hostname" and shared by
// both halves of the inspector: typing in one half fills in the other. Owned by the inspector.
class DNSHostnameBinding final : public QObject
{
    Q_OBJECT
public:
    explicit DNSHostnameBinding(const QString &windowID, QObject *parent = nullptr);

    [[nodiscard]] QString value() const;
    void setValue(const QString &value);

Q_SIGNALS:
    void changed(const QString &value);

private:
    QString m_key;
};

// A half that puts items into the inspector's toolbar (the lookup half's "Copy All"). The
// inspector takes ownership of the widgets and drops them with the half.
class DNSInspectorToolbarItems
{
public:
    virtual ~DNSInspectorToolbarItems() = default;
    [[nodiscard]] virtual QList<QWidget *> toolbarItems() = 0;
};

// Builds the propagation half for a window; the half observes performDNSInspectorRequest while
// it is on screen and binds its name field to HOSTNAME.
using DNSPropagationViewFactory
    = std::function<QWidget *(const QString &windowID, DNSHostnameBinding *hostname, QWidget *parent)>;

// The root view of the DNS tool in one window: the mode picker in the toolbar, and the lookup or
// the propagation half below it. Keeps the mode in "dnsInspector.<windowID>.mode" and routes
// dnsInspectorRequest to the half that is to run it. Main thread.
class DNSInspectorView final : public QWidget
{
    Q_OBJECT
public:
    explicit DNSInspectorView(const QString &windowID, QWidget *parent = nullptr);
    ~DNSInspectorView() override;

    // The propagation half plugs in here from its own source file, at library load:
    //   const bool registered = DNSInspectorView::registerPropagationView(factory);
    // Until one registers, the propagation mode shows a placeholder.
    static bool registerPropagationView(DNSPropagationViewFactory factory);

    // The stored mode, or lookup when the stored text is neither raw value.
    [[nodiscard]] DNSInspectorMode mode() const;
    // Stores the mode's raw value; the shown half follows.
    void setMode(DNSInspectorMode mode);

    [[nodiscard]] DNSHostnameBinding *hostname() const { return m_hostname; }
    [[nodiscard]] TabPicker *modePicker() const { return m_picker; }
    [[nodiscard]] QWidget *currentHalf() const { return m_half; }

private:
    void showHalf();
    void route(const DNSInspectorRequest &request);

    QString m_windowID;
    QString m_modeKey;
    DNSHostnameBinding *m_hostname;
    TabPicker *m_picker = nullptr;
    QHBoxLayout *m_toolbarItems = nullptr;
    QList<QWidget *> m_ownedItems;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_half = nullptr;
    std::optional<DNSInspectorMode> m_shownMode;
};
