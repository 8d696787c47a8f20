#pragma once

#include "Components/ViewKit/ActivityButton.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditPanel.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class CustomTabPicker;
class QAction;
class QColor;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class WebsiteAuditModel;
class WebsiteAuditViewModel;
class WebsitePageChecking;

// The website audit tool of one window: the controls bar (address, Options, Start/Stop), the
// panel picker with its badges, the panel area, the status line and the two alerts. The state
// lives in WebsiteAuditViewModel; the screen shows it and forwards. Removing the screen from
// its window (closing the window, picking another tool) stops its crawl and saves the results.
class WebsiteAuditView final : public QWidget
{
    Q_OBJECT
public:
    // CHECKER (not owned) stands in for the screen's own crawler, for tests.
    explicit WebsiteAuditView(const QString &windowID, QWidget *parent = nullptr,
                              WebsitePageChecking *checker = nullptr, int progressIntervalMs = 1000);
    ~WebsiteAuditView() override;

    // --- What panels use.
    // The screen-wide state: model, selections, filters, visible findings, export error.
    [[nodiscard]] WebsiteAuditViewModel *viewModel() const { return m_viewModel; }
    [[nodiscard]] WebsiteAuditModel *model() const;
    // Creates the panel area's content for PANEL (the one place panels plug in).
    [[nodiscard]] QWidget *panelContent(WebsiteAuditPanel panel);
    // The panel widget shown now.
    [[nodiscard]] QWidget *currentPanelWidget() const { return m_panelWidget; }
    // A small "Export" button for PANEL's header; its action exports what PANEL shows. The
    // panel keeps it enabled or not with setEnabled() as its rows come and go.
    [[nodiscard]] QPushButton *exportButton(WebsiteAuditPanel panel, bool disabled, QWidget *parent);
    // Builds PANEL's CSV now and asks where to save it; nothing when PANEL shows no row.
    void exportVisibleFindings(WebsiteAuditPanel panel);
    // Label and selectable value (at most two lines), in the callout font.
    [[nodiscard]] static QWidget *detailRow(const QString &label, const QString &value, QWidget *parent);
    // The label as a white badge on a capsule of COLOR, then the value.
    [[nodiscard]] static QWidget *coloredDetailRow(const QString &label, const QString &value, const QColor &color,
                                                   QWidget *parent);
    // A form row: label leading, the selectable value trailing.
    [[nodiscard]] static QWidget *detailsLabeledContent(const QString &label, const QString &value, QWidget *parent);

    // --- The save dialog. The default shows a file dialog as a sheet of the window; ANSWER
    // gets the chosen path, or none when the user cancelled.
    using SaveDialog = std::function<void(QWidget *window, const QString &title, const QString &fileName,
                                          std::function<void(std::optional<QString>)> answer)>;
    void setSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }

    // --- Controls, for tests and screenshots.
    [[nodiscard]] QLineEdit *addressField() const { return m_address; }
    [[nodiscard]] QToolButton *optionsButton() const { return m_options; }
    [[nodiscard]] QList<QAction *> pageLimitActions() const { return m_limitActions; }
    [[nodiscard]] QAction *checkExternalLinksAction() const { return m_externalAction; }
    [[nodiscard]] QAction *crawlSubdomainsAction() const { return m_subdomainsAction; }
    [[nodiscard]] QPushButton *crawlButton() const { return m_crawl; }
    [[nodiscard]] QLabel *crawlButtonLabel() const { return m_crawl->label(); }
    [[nodiscard]] CustomTabPicker *panelPicker() const { return m_picker; }
    [[nodiscard]] QLabel *statusLabel() const { return m_status; }
    [[nodiscard]] QMessageBox *auditAlert() const { return m_auditAlert; }
    [[nodiscard]] QMessageBox *exportAlert() const { return m_exportAlert; }
    // The Return key and the button: runs the action with the field's text as it is.
    void submit();

Q_SIGNALS:
    // The model's data or the screen state changed; panels rebuild from it. Several changes
    // of one turn of the event loop arrive as one.
    void contentChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls(QVBoxLayout *layout);
    void scheduleRefresh();
    void refresh();
    void refreshSettings();
    void showPanel(WebsiteAuditPanel panel);
    void updateAlerts();

    WebsiteAuditViewModel *m_viewModel;
    QLineEdit *m_address = nullptr;
    QToolButton *m_options = nullptr;
    QList<QAction *> m_limitActions;
    QAction *m_externalAction = nullptr;
    QAction *m_subdomainsAction = nullptr;
    ActivityButton *m_crawl = nullptr;
    CustomTabPicker *m_picker = nullptr;
    QVBoxLayout *m_panelArea = nullptr;
    QPointer<QWidget> m_panelWidget;
    std::optional<WebsiteAuditPanel> m_shownPanel;
    QFrame *m_statusDivider = nullptr;
    QLabel *m_status = nullptr;
    QPointer<QMessageBox> m_auditAlert;
    QPointer<QMessageBox> m_exportAlert;
    QTimer m_refresh;
    SaveDialog m_saveDialog;
};
