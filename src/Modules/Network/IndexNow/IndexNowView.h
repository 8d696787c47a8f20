#pragma once

#include "Modules/Network/IndexNow/IndexNowProfileSheet.h"
#include "Modules/Network/IndexNow/IndexNowViewModel.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class ActivitySpinner;
class CenteredMessageView;
class QComboBox;
class QFrame;
class QLabel;
class QStackedWidget;
class QTableView;
class QToolButton;
class SitemapURLTableModel;

// The IndexNow tool in one window: the website picker and profile buttons, refresh and submit,
// the table of the sitemap's URLs and the status line, or "No Website Profiles" when the list is
// empty. It owns the window's IndexNowViewModel and only shows and forwards; nothing is fetched
// until the user asks for a refresh.
class IndexNowView final : public QWidget
{
    Q_OBJECT

public:
    // PARTS.windowID names the window; the other parts stay empty outside tests.
    explicit IndexNowView(IndexNowViewModel::Parts parts, QWidget *parent = nullptr);
    ~IndexNowView() override;

    [[nodiscard]] IndexNowViewModel *viewModel() const { return m_model; }
    [[nodiscard]] QComboBox *profilePicker() const { return m_picker; }
    [[nodiscard]] QToolButton *addProfileButton() const { return m_add; }
    [[nodiscard]] QToolButton *editProfileButton() const { return m_edit; }
    [[nodiscard]] QToolButton *removeProfileButton() const { return m_remove; }
    [[nodiscard]] QToolButton *refreshButton() const { return m_refresh; }
    [[nodiscard]] QToolButton *submitButton() const { return m_submit; }
    [[nodiscard]] QTableView *table() const { return m_table; }
    [[nodiscard]] QWidget *statusBar() const { return m_statusBar; }
    [[nodiscard]] QLabel *statusLabel() const { return m_statusLabel; }
    [[nodiscard]] ActivitySpinner *statusSpinner() const { return m_spinner; }
    [[nodiscard]] CenteredMessageView *emptyState() const { return m_empty; }
    [[nodiscard]] QStackedWidget *pages() const { return m_pages; }
    [[nodiscard]] IndexNowProfileSheet *profileSheet() const { return m_sheet; }
    [[nodiscard]] QMessageBox *deleteConfirmation() const { return m_deleteConfirmation; }
    [[nodiscard]] QMessageBox *sitemapErrorAlert() const { return m_errorAlert; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildToolbar();
    void refresh();
    void refreshPicker();
    void refreshIcons();
    void syncProfileSheet();
    void syncDeleteConfirmation();
    void syncErrorAlert();

    IndexNowViewModel *m_model = nullptr;
    SitemapURLTableModel *m_rows = nullptr;
    QComboBox *m_picker = nullptr;
    QFrame *m_pickerDivider = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_remove = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_submit = nullptr;
    QStackedWidget *m_pages = nullptr;
    CenteredMessageView *m_empty = nullptr;
    QTableView *m_table = nullptr;
    QFrame *m_statusDivider = nullptr;
    QWidget *m_statusBar = nullptr;
    ActivitySpinner *m_spinner = nullptr;
    QLabel *m_statusLabel = nullptr;
    QPointer<IndexNowProfileSheet> m_sheet;
    QPointer<QMessageBox> m_deleteConfirmation;
    QPointer<QMessageBox> m_errorAlert;
    QString m_refreshIcon;
    QString m_submitIcon;
};
