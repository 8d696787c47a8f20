#pragma once

#include "Modules/Network/DNS/DNSView.h"
#include "Modules/Network/DNS/DNSLookupModel.h"

#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <memory>

class CenteredMessageView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The lookup half of the DNS tool in one window: the name field, the record-type menu and the
// Lookup/Cancel button above the answers grouped by type, a progress indicator or a message.
// Owns the window's DNSLookupModel, saves its state to "dnsInspectorResults.<windowID>.json" and
// restores it each time it comes on screen; runs lookup requests from links while on screen.
// Created by the inspector; main thread.
class DNSLookupView final : public QWidget, public DNSInspectorToolbarItems
{
    Q_OBJECT
public:
    // RESOLVER: the system resolver with a 5-second timeout when null.
    DNSLookupView(const QString &windowID, DNSHostnameBinding *hostname,
                  std::shared_ptr<DNSResolving> resolver = nullptr, QWidget *parent = nullptr);
    ~DNSLookupView() override;

    QList<QWidget *> toolbarItems() override;

    [[nodiscard]] DNSLookupModel *model() const { return m_model; }
    [[nodiscard]] QLineEdit *nameField() const { return m_nameField; }
    [[nodiscard]] QComboBox *scopeMenu() const { return m_scopeMenu; }
    [[nodiscard]] QPushButton *lookupButton() const { return m_lookupButton; }
    [[nodiscard]] QToolButton *copyAllButton() const { return m_copyAll; }
    // "loading", "records" or "message".
    [[nodiscard]] QString resultState() const;
    [[nodiscard]] CenteredMessageView *messageView() const { return m_message; }
    // The section titles shown, in order.
    [[nodiscard]] QStringList groupTitles() const;
    [[nodiscard]] DNSQueryScope selectedScope() const;
    [[nodiscard]] bool showsCancelAction() const { return m_showsCancelAction; }
    [[nodiscard]] QString lookupSnapshotURL() const;

    // Where views built without a resolver get theirs (the system resolver with a 5-second
    // timeout unless set); tests point it at a server of their own.
    static void setDefaultResolverFactory(std::function<std::shared_ptr<DNSResolving>()> factory);

    // The text "Copy All" puts on the pasteboard.
    [[nodiscard]] static QString copyAllText(const QList<DNSRecord> &records);
    // For each type of the display order, the records of that type in the model's order.
    [[nodiscard]] static QList<std::pair<DNSRecordType, QList<DNSRecord>>>
    recordGroups(const QList<DNSRecord> &records);

    void handleLookupAction();
    void performLookup();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setSelectedScope(DNSQueryScope scope);
    void copy(const QString &text);
    void copyAll();
    void saveLookupSnapshot(const DNSLookupSnapshot &snapshot);
    void restoreLookupSnapshot();
    void refresh();
    void rebuildRecords();
    void loadingChanged();
    void restyle();

    QString m_windowID;
    DNSHostnameBinding *m_hostname;
    DNSLookupModel *m_model;
    bool m_showsCancelAction = false;
    bool m_onScreen = false;
    quint64 m_observer = 0;
    QTimer m_cancelDelay;

    QLineEdit *m_nameField = nullptr;
    QComboBox *m_scopeMenu = nullptr;
    QPushButton *m_lookupButton = nullptr;
    QPointer<QToolButton> m_copyAll;
    QStackedWidget *m_results = nullptr;
    QWidget *m_loading = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_recordsPane = nullptr;
    QVBoxLayout *m_recordsLayout = nullptr;
    CenteredMessageView *m_message = nullptr;
    QStringList m_groupTitles;
};
