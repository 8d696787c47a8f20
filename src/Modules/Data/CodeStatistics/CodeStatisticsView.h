#pragma once

#include <QWidget>

#include <functional>

class CenteredLoadingView;
class CenteredMessageView;
class CodeStatisticsTableModel;
class CodeStatisticsViewModel;
class DropAreaView;
class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QStackedWidget;
class QTableView;
class QToolButton;
class BusyIndicator;

// The Code Statistics tool: a drop area, the scan in progress, or the chosen folder's result
// (its name and path, five summary cards and one row per language). The view model does the
// work; this view shows its state and forwards clicks and drops.
class CodeStatisticsView final : public QWidget
{
    Q_OBJECT
public:
    explicit CodeStatisticsView(const QString &windowID, QWidget *parent = nullptr);

    [[nodiscard]] CodeStatisticsViewModel *viewModel() const { return m_model; }
    [[nodiscard]] QToolButton *openButton() const { return m_openButton; }
    // The toolbar's "Cancel" and "Refresh" items (shown one at a time, or neither).
    [[nodiscard]] QAction *cancelAction() const { return m_cancelAction; }
    [[nodiscard]] QAction *refreshAction() const { return m_refreshAction; }
    [[nodiscard]] QMenu *openMenu() const { return m_openMenu; }
    [[nodiscard]] DropAreaView *dropArea() const { return m_dropArea; }
    [[nodiscard]] QTableView *table() const { return m_table; }
    // "drop", "loading", "message" or "results".
    [[nodiscard]] QString page() const;
    [[nodiscard]] QString cardText(int index) const;

    // Replaceable so tests can answer the folder panel; empty for a cancelled panel.
    std::function<QString()> chooseFolderPath;

public Q_SLOTS:
    void chooseFolder();
    bool handleFolderDrop(const QMimeData *data);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeResultsPage();
    void refresh();
    void rebuildMenu();

    CodeStatisticsViewModel *m_model;
    CodeStatisticsTableModel *m_tableModel;
    QToolButton *m_openButton = nullptr;
    QMenu *m_openMenu = nullptr;
    QAction *m_cancelAction = nullptr;
    QAction *m_refreshAction = nullptr;
    QStackedWidget *m_stack = nullptr;
    DropAreaView *m_dropArea = nullptr;
    CenteredLoadingView *m_loading = nullptr;
    CenteredMessageView *m_message = nullptr;
    QWidget *m_results = nullptr;
    QLabel *m_folderName = nullptr;
    QLabel *m_folderPath = nullptr;
    BusyIndicator *m_headerIndicator = nullptr;
    QWidget *m_errorLine = nullptr;
    QLabel *m_errorText = nullptr;
    QList<QLabel *> m_cardValues;
    QStackedWidget *m_tableStack = nullptr;
    QTableView *m_table = nullptr;
    QWidget *m_noSources = nullptr;
};
