#pragma once

#include "Services/RDAPService.h"

#include <QWidget>

class CenteredMessageView;
struct AppEnvironment;
class ModelContainer;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TabPicker;
class WhoisBulkCheckPanel;
class WhoisViewModel;

// The Whois tool of one window: the Mode switch (Lookup, Bulk Check), the Lookup panel with its
// query row and result area, and the Bulk Check panel. Built by the tool host with the window's
// identifier; main thread.
class WhoisView final : public QWidget
{
    Q_OBJECT
public:
    WhoisView(const QString &windowID, ModelContainer *store,
              RDAPService::AddressPolicy policy = RDAPService::AddressPolicy::httpsOnly,
              QWidget *parent = nullptr);
    // The store as the application's environment holds it when a lookup needs it.
    WhoisView(const QString &windowID, const AppEnvironment *environment,
              RDAPService::AddressPolicy policy, QWidget *parent = nullptr);
    ~WhoisView() override;

    [[nodiscard]] WhoisViewModel *viewModel() const { return m_model; }
    [[nodiscard]] TabPicker *modePicker() const { return m_mode; }
    [[nodiscard]] QLineEdit *queryField() const { return m_query; }
    [[nodiscard]] QPushButton *lookupButton() const { return m_lookupButton; }
    [[nodiscard]] QStackedWidget *panels() const { return m_panels; }
    [[nodiscard]] QStackedWidget *resultArea() const { return m_results; }
    [[nodiscard]] QWidget *rdapForm() const { return m_rdapForm; }
    [[nodiscard]] QPlainTextEdit *whoisText() const { return m_whoisText; }
    [[nodiscard]] WhoisBulkCheckPanel *bulkPanel() const { return m_bulkPanel; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    WhoisView(WhoisViewModel *model, QWidget *parent);
    QWidget *buildLookupPanel();
    void refreshLookup();
    void refreshPanel();
    void rebuildRDAPForm();

    WhoisViewModel *m_model;
    TabPicker *m_mode = nullptr;
    QStackedWidget *m_panels = nullptr;
    QLineEdit *m_query = nullptr;
    QPushButton *m_lookupButton = nullptr;
    QStackedWidget *m_results = nullptr;
    QWidget *m_loading = nullptr;
    CenteredMessageView *m_noResult = nullptr;
    QScrollArea *m_rdapScroll = nullptr;
    QWidget *m_rdapForm = nullptr;
    QWidget *m_whoisPage = nullptr;
    QPlainTextEdit *m_whoisText = nullptr;
    WhoisBulkCheckPanel *m_bulkPanel = nullptr;
    bool m_onScreen = false;
    bool m_appeared = false;
};
