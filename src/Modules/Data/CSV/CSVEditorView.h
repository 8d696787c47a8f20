#pragma once

#include "Modules/Data/CSV/CSVCellSelection.h"

#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class CSVEditorViewModel;
class CSVFindBar;
class CSVGridView;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QAction;

// The CSV editor tool of one window: toolbar (New, Open with the recent files, Save, Find, the
// delimiter), the find bar over the grid, the grid, the message that takes the grid's place
// after a failed load or save, the loading indicator, the paste notice, the unsaved-changes and
// save-conflict questions and the column name sheets; it answers the File and Edit menus'
// notifications. Built by the tool host with the window's identifier; main thread.
class CSVEditorView final : public QWidget
{
    Q_OBJECT
public:
    explicit CSVEditorView(const QString &windowID, QWidget *parent = nullptr);
    ~CSVEditorView() override;

    [[nodiscard]] CSVEditorViewModel *viewModel() const { return m_viewModel; }
    [[nodiscard]] CSVGridView *grid() const { return m_grid; }
    [[nodiscard]] CSVFindBar *findBar() const { return m_findBar; }
    [[nodiscard]] QString viewTitle() const;
    [[nodiscard]] std::optional<QString> pasteNotice() const { return m_pasteNotice; }

    // The panels and questions, replaceable so tests can answer them. A question returns the
    // index of the chosen button (the first is the cancel button).
    std::function<QString()> chooseOpenPath;
    std::function<QString(const QString &proposedPath)> chooseSavePath;
    std::function<int(const QString &title, const QString &message, const QStringList &buttons)>
        ask;
    std::function<std::optional<QString>(const QString &title, const QString &message,
                                         const QString &confirm, const QString &initial)>
        askColumnName;
    std::function<void(const QString &message)> showProblem;

    // The commands of the toolbar and the menus.
    void startNewDocument();
    void openFile();
    void loadFileAskingFirst(const QString &path);
    void saveFile(const std::function<void(bool)> &completion = {});
    void saveAsFile(const std::function<void(bool)> &completion = {});
    void openFind();
    void findNext();
    void findPrevious();
    void toggleFind();
    void closeFind();
    void requestInsertColumn(qint64 index);
    void requestRenameColumn(qint64 index);
    void showPasteNotice(const QString &text);

Q_SIGNALS:
    void titleChanged(const QString &title);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolbar(QWidget *bar);
    void refresh();
    void rebuildOpenMenu();
    void requestDiscarding(const std::function<void()> &action);
    void commitPendingEditing();
    void layoutOverlays();
    void openFindWith(int action);
    [[nodiscard]] bool isKeyWindow() const;

    CSVEditorViewModel *m_viewModel;
    CSVGridView *m_grid;
    CSVFindBar *m_findBar;
    QStackedWidget *m_content;
    QLabel *m_message;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_loadingOverlay;
    QLabel *m_noticeLabel;
    QMenu *m_openMenu;
    QToolButton *m_delimiterButton;
    QAction *m_saveAction = nullptr;
    QAction *m_findAction = nullptr;
    QList<QAction *> m_delimiterActions;
    std::optional<QString> m_pasteNotice;
    QUuid m_pasteNoticeID;
};
