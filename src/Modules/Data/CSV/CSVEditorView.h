#pragma once

#include "Components/Document/DocumentWindowHost.h"
#include "Components/FindBar/FindBar.h"
#include "Components/FindBar/TextFindCommand.h"
#include "Modules/Data/CSV/CSVCellSelection.h"
#include "Modules/Data/CSV/CSVDocument.h"

#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class CenteredMessageView;
class CSVEditorViewModel;
class CSVGridView;
class QLabel;
class StatusBannerView;
class QMenu;
class QStackedWidget;
class QToolButton;
class QAction;
class TextInputSheet;

// The find bar over the grid: it searches a copy of the document and reports cells.
using CSVGridFindBar = FindBar<CSVDocument, CSVCellCoordinate>;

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
    // The find bar while it is shown; a bar shown again starts empty.
    [[nodiscard]] CSVGridFindBar *findBar() const { return m_findBar; }
    // The message shown in place of the grid after a failed load or save.
    [[nodiscard]] CenteredMessageView *messageView() const { return m_message; }
    // The column name sheet on screen, if any.
    [[nodiscard]] TextInputSheet *columnSheet() const { return m_columnSheet; }
    [[nodiscard]] QString viewTitle() const;
    [[nodiscard]] std::optional<QString> pasteNotice() const { return m_pasteNotice; }

    // The panels the document road opens, replaceable so tests can answer them.
    std::function<QString()> chooseOpenPath;
    std::function<QString(const QString &proposedPath)> chooseSavePath;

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
    // Makes a shown find bar empty its search.
    void clearFindSearch();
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
    void commitPendingEditing();
    void layoutOverlays();
    void updateFindBar();
    void updateColumnSheet();
    void selectFindMatch(const std::optional<CSVCellCoordinate> &match);

    DocumentAnsweringHost m_host;
    CSVEditorViewModel *m_viewModel;
    CSVGridView *m_grid;
    QWidget *m_gridPage;
    QStackedWidget *m_content;
    CenteredMessageView *m_message = nullptr;
    StatusBannerView *m_draftBanner = nullptr;
    std::optional<QString> m_shownMessage;
    CSVGridFindBar *m_findBar = nullptr;
    int m_findClearRevision = 0;
    QPointer<TextInputSheet> m_columnSheet;
    // Which request the sheet on screen answers.
    QUuid m_columnSheetRequestID;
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
